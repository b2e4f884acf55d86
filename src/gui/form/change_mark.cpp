#include "gui/form/change_mark.h"

#include <QApplication>
#include <QCheckBox>
#include <QWidget>

namespace ChangeMark {

QColor tint(const QColor& base, const QColor& accent)
{
    // Enough to see at a glance, little enough to keep the text readable on it.
    constexpr float Share = 0.35F;
    const auto mix = [](float from, float to) { return from + (to - from) * Share; };
    return QColor::fromRgbF(mix(base.redF(), accent.redF()), mix(base.greenF(), accent.greenF()),
                            mix(base.blueF(), accent.blueF()));
}

void apply(QWidget* widget, bool marked)
{
    QFont font = widget->font();
    font.setBold(marked);
    widget->setFont(font);

    // Base is a box's background, Button a list's, Window a check box's.
    const QPalette own = QApplication::palette(widget);
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor accent = own.color(group, QPalette::Highlight);
        for (const QPalette::ColorRole role :
             {QPalette::Base, QPalette::Button, QPalette::Window}) {
            const QColor plain = own.color(group, role);
            palette.setColor(group, role, marked ? tint(plain, accent) : plain);
        }
    }
    widget->setPalette(palette);
    // A check box paints no background of its own.
    if (qobject_cast<QCheckBox*>(widget))
        widget->setAutoFillBackground(marked);
}

} // namespace ChangeMark
