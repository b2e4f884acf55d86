#include "gui/form/encryption_colours.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

void setTextColour(QWidget* widget, QPalette::ColorRole role, bool grey)
{
    // Off: the grey the system uses for the text of a disabled control. On: the palette's own
    // text colour, black in a light scheme and light in a dark one. Only this role is set:
    // the rest of the widget's palette (a pending change's tint) stays as it is.
    const QPalette own = QApplication::palette(widget);
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, own.color(grey ? QPalette::Disabled : group, role));
    widget->setPalette(palette);
}

} // namespace

EncryptionColours::EncryptionColours(QCheckBox* check, QLabel* label, QList<QLineEdit*> boxes,
                                     QObject* parent)
    : QObject(parent), m_label(label)
{
    for (QLineEdit* box : boxes)
        m_boxes.append(box);
    connect(check, &QCheckBox::toggled, this, &EncryptionColours::recolour);
}

void EncryptionColours::recolour(bool encryptionOn)
{
    const bool grey = !encryptionOn;
    if (m_label)
        setTextColour(m_label, QPalette::WindowText, grey);
    for (const auto& box : m_boxes)
        if (box)
            setTextColour(box, QPalette::Text, grey);
}
