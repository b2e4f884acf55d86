/*
 * Builds the dark palette by writing one set of colours into the active, inactive and disabled
 * groups alike. The disabled group differs only in window text, text, button text, highlight and
 * highlighted text, which it draws in its own darker colours. Callers get a fresh QPalette on each
 * call and install it themselves.
 */
#include "gui/window/dark_palette.h"

QPalette DarkPalette::make()
{
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x24, 0x24, 0x24);
    const QColor text(0xf0, 0xf0, 0xf0);
    const QColor disabledText(0x80, 0x80, 0x80);

    QPalette palette;
    // One pass per colour group keeps the three groups identical except where the disabled flag
    // picks another colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        // The text colour at alpha 0x80, so placeholder text stays lighter than typed text in
        // every group.
        palette.setColor(group, QPalette::PlaceholderText, QColor(0xf0, 0xf0, 0xf0, 0x80));
        palette.setColor(group, QPalette::Button, QColor(0x40, 0x40, 0x40));
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::BrightText, QColor(0xff, 0x60, 0x60));
        palette.setColor(group, QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
        palette.setColor(group, QPalette::Midlight, QColor(0x48, 0x48, 0x48));
        palette.setColor(group, QPalette::Mid, QColor(0x2c, 0x2c, 0x2c));
        palette.setColor(group, QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
        palette.setColor(group, QPalette::Shadow, QColor(0x10, 0x10, 0x10));
        // A disabled selection keeps a neutral highlight instead of the active colour, so it no
        // longer looks selectable.
        palette.setColor(group, QPalette::Highlight,
                         disabled ? QColor(0x50, 0x50, 0x50) : QColor(0x2a, 0x82, 0xda));
        palette.setColor(group, QPalette::HighlightedText, disabled ? disabledText : Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Link, QColor(0x5a, 0xa0, 0xff));
    }
    return palette;
}
