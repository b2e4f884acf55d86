#include "gui/form/mac_edit_toggle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "gui/form/control_key_tracker.h"

MacEditToggle::MacEditToggle(const ControlKeyTracker& keys, QLabel* label,
                             std::array<QLineEdit*, 3> boxes, QObject* parent)
    : QObject(parent), m_keys(keys)
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        m_boxes[i] = boxes[i];
    label->installEventFilter(this);
}

bool MacEditToggle::eventFilter(QObject* watched, QEvent* event)
{
    // A click is a left-button release over the label. (A label being destroyed is no
    // QLabel any more, and is left alone.)
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint()) && m_keys.isControlDown())
            toggle();
    }
    return QObject::eventFilter(watched, event);
}

void MacEditToggle::toggle()
{
    // The first box speaks for all three.
    if (!m_boxes[0] || m_boxes[0]->isHidden()) {
        for (const auto& box : m_boxes)
            if (box)
                box->show();
        return;
    }
    for (const auto& box : m_boxes)
        if (box)
            box->hide();
    for (const auto& box : m_boxes)
        if (box)
            box->clear();
}
