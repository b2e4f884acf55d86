#include "gui/form/range_hint.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

RangeHint::RangeHint(QLineEdit* hint, QLineEdit* field, QObject* parent)
    : QObject(parent), m_field(field)
{
    // The hint takes no focus of its own (the window declares it so): a click on it would
    // otherwise move the focus out of its field and back, checking the field on the way.
    // Nothing can change its text either: no typing, no drop, no paste through a menu.
    hint->setReadOnly(true);
    hint->setAcceptDrops(false);
    hint->setContextMenuPolicy(Qt::NoContextMenu);
    hint->installEventFilter(this);
}

bool RangeHint::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_field)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click enters the field, which saves and selects its text. Clicked while the
        // field is being edited, the whole text is selected and the saved text stays.
        if (m_field->hasFocus())
            m_field->selectAll();
        else
            m_field->setFocus(Qt::MouseFocusReason);
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // No cursor and no selection of the hint's own.
        return true;
    case QEvent::FocusIn:
        // Given the focus all the same (by the program): it goes on to the field.
        m_field->setFocus(static_cast<QFocusEvent*>(event)->reason());
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key that reaches the hint is typed into the field.
        if (!m_field->hasFocus())
            m_field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_field, event);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
