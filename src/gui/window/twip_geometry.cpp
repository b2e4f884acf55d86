#include "gui/window/twip_geometry.h"

#include <QLayout>
#include <QVariant>
#include <QWidget>

int TwipGeometry::toPixels(int twips, int logicalDpi)
{
    return qRound(static_cast<double>(twips) * logicalDpi / 1440.0);
}

std::optional<QRect> TwipGeometry::twipRect(const QWidget& widget)
{
    const QVariant value = widget.property(Property);
    if (!value.isValid() || !value.canConvert<QRect>())
        return std::nullopt;
    return value.toRect();
}

void TwipGeometry::setTwipRect(QWidget& widget, const QRect& twips)
{
    widget.setProperty(Property, twips);
    place(widget);
}

void TwipGeometry::place(QWidget& widget)
{
    const auto twips = twipRect(widget);
    if (!twips)
        return;
    const int dpiX = widget.logicalDpiX();
    const int dpiY = widget.logicalDpiY();
    const QSize size(toPixels(twips->width(), dpiX), toPixels(twips->height(), dpiY));

    const QWidget* parent = widget.parentWidget();
    if (parent && parent->layout() && parent->layout()->indexOf(&widget) >= 0) {
        widget.setFixedSize(size);
        return;
    }
    widget.setGeometry(QRect(QPoint(toPixels(twips->x(), dpiX), toPixels(twips->y(), dpiY)), size));
}

void TwipGeometry::placeDescendants(QWidget& container)
{
    const auto children = container.findChildren<QWidget*>();
    for (QWidget* child : children)
        place(*child);
}
