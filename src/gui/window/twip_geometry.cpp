/*
 * Turns the twip rectangle in each control's "twips" property into pixel geometry. place() reads
 * the rectangle, converts it at the widget's logical DPI and scales it by fontScale(). It then
 * sets either only a fixed size, for a control in a layout, or the full geometry. setTwipRect and
 * placeDescendants both end in place().
 */
#include "gui/window/twip_geometry.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

int TwipGeometry::toPixels(int twips, int logicalDpi, double scale)
{
    // Example: 720 twips at 120 dpi with scale 1.25 gives 720 × 120 / 1440 = 60, then × 1.25 = 75
    // pixels.
    return qRound(static_cast<double>(twips) * logicalDpi / 1440.0 * scale);
}

double TwipGeometry::fontScale(const QFont& font)
{
    QFont design = font;
    design.setPointSizeF(DesignPointSize);
    const QFontMetricsF now(font);
    const QFontMetricsF then(design);
    // A zero-sized design font would divide by zero, so the form is then left unscaled.
    if (then.height() <= 0 || then.averageCharWidth() <= 0)
        return 1.0;
    // Example: a font 1.2 times as tall and 1.1 times as wide gives 1.2. A font smaller than 9 pt
    // gives ratios below 1, which are raised to 1.0.
    return std::max(
        {1.0, now.height() / then.height(), now.averageCharWidth() / then.averageCharWidth()});
}

std::optional<QRect> TwipGeometry::twipRect(const QWidget& widget)
{
    const QVariant value = widget.property(Property);
    // A missing property, or one that is not a QRect, gives nothing, and place() then leaves the
    // control where it is.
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
    const double scale = fontScale(widget.font());
    const QSize size(toPixels(twips->width(), dpiX, scale), toPixels(twips->height(), dpiY, scale));

    const QWidget* parent = widget.parentWidget();
    // The layout sets the control's position, so a geometry set here would be overridden. Only the
    // fixed size is applied.
    if (parent && parent->layout() && parent->layout()->indexOf(&widget) >= 0) {
        widget.setFixedSize(size);
        return;
    }
    widget.setGeometry(
        QRect(QPoint(toPixels(twips->x(), dpiX, scale), toPixels(twips->y(), dpiY, scale)), size));
}

void TwipGeometry::placeDescendants(QWidget& container)
{
    // findChildren searches recursively, so nested frames are included. Controls without a twip
    // rectangle are skipped inside place().
    const auto children = container.findChildren<QWidget*>();
    for (QWidget* child : children)
        place(*child);
}
