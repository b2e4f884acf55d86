/*
 * Tracks the Control key through an application-wide event filter that only observes key events of
 * one window and always lets them through.
 */
#include "gui/form/control_key_tracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ControlKeyTracker::ControlKeyTracker(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window)
{
    qApp->installEventFilter(this);
}

ControlKeyTracker::~ControlKeyTracker()
{
    qApp->removeEventFilter(this);
}

bool ControlKeyTracker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // m_window turns null once the window is destroyed, after which nothing is tracked.
    if (!widget || !m_window || widget->window() != m_window)
        return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Control)
            m_controlDown = true;
    } else if (!key->isAutoRepeat()) {
        // A held key repeats as press after press; only the real release counts.
        m_controlDown = false;
    }
    // The event is never consumed, so the focused control still receives every key.
    return false;
}
