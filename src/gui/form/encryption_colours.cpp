#include "gui/form/encryption_colours.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

void setTextColour(QWidget* widget, QPalette::ColorRole role, bool grey)
{
    if (!grey) {
        // The palette's own text colour, black in a light scheme and light in a dark one: no
        // colour of our own, so the widget follows the desktop's scheme.
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    // Grey is what the system uses for the text of a disabled control.
    const QColor colour = QApplication::palette(widget).color(QPalette::Disabled, role);
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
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
