#include "gui/form/field_editor.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "gui/window/messages.h"
#include "gui/window/program_state.h"

namespace {

// Focus that leaves and comes back with a popup (the box's own context menu, through which
// text can be pasted), another window (a message box) or the menu bar is no visit to another
// box: neither the entry nor the leaving behaviour runs for the box that had it.
bool isVisit(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

// The character a key stands for; 0 when it produces none (arrows, Delete, function keys),
// which the editor leaves to the box. Control with a letter gives its control code, as on a
// terminal, so that such combinations are filtered like any other control character.
char16_t typedCode(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return static_cast<char16_t>(event->key() - Qt::Key_A + 1);
    const QString text = event->text();
    return text.isEmpty() ? char16_t(0) : text.front().unicode();
}

} // namespace

FieldEditor::FieldEditor(const ProgramState& state, QObject* parent)
    : QObject(parent), m_state(state)
{
}

void FieldEditor::attach(QLineEdit* box, FieldRule::Field field)
{
    m_fields.insert(box, field);
    // Text dropped with the mouse lands in a box without the box being entered, so it would
    // pass neither the key filter nor the check on leaving; the boxes take typed and pasted
    // text only.
    box->setAcceptDrops(false);
    box->installEventFilter(this);
    connect(box, &QObject::destroyed, this, [this](QObject* gone) { m_fields.remove(gone); });
}

bool FieldEditor::eventFilter(QObject* watched, QEvent* event)
{
    const auto found = m_fields.constFind(watched);
    // A box that is being destroyed is no QLineEdit any more by the time its last events
    // (losing the focus among them) arrive.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (found == m_fields.cend() || !box)
        return QObject::eventFilter(watched, event);
    const FieldRule& rule = FieldRule::of(found.value());

    switch (event->type()) {
    case QEvent::FocusIn:
        focusIn(box, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::FocusOut:
        focusOut(box, rule, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::KeyPress:
        return keyPressed(box, rule, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonRelease:
        // Only the groups select their whole text on a click, so that a byte is replaced by
        // typing over it wherever it was clicked.
        if (rule.autoAdvance && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            clicked(box);
        break;
    default:
        break;
    }
    return false;
}

void FieldEditor::focusIn(QLineEdit* box, Qt::FocusReason reason)
{
    // Coming back to the box being edited from a message box or a menu is no visit.
    if (box == m_savedBox && !isVisit(reason))
        return;
    // Any other arrival enters the box, whatever its reason: some platforms deliver a click
    // into an inactive window before activating it, so the box left behind lost the focus to
    // the deactivation, unchecked, and the new one gains it with the activation. The box left
    // behind that way is checked first, if it was edited (also when the user, having been
    // elsewhere, now comes back to it).
    if (m_savedBox && m_leavePending && m_savedBox->text() != m_savedText)
        lostFocus(m_savedBox, FieldRule::of(m_fields.value(m_savedBox.data())));
    gotFocus(box);
}

void FieldEditor::focusOut(QLineEdit* box, const FieldRule& rule, Qt::FocusReason reason)
{
    // Away to a message box, a menu or another window: the box is still being edited.
    if (isVisit(reason))
        lostFocus(box, rule);
}

void FieldEditor::gotFocus(QLineEdit* box)
{
    m_savedBox = box;
    m_savedText = box->text();
    m_leavePending = true;
    box->selectAll();
}

void FieldEditor::clicked(QLineEdit* box)
{
    // The box places the cursor (or drops a selection) as it handles the release itself;
    // select once it is done.
    QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
}

bool FieldEditor::keyPressed(QLineEdit* box, const FieldRule& rule, QKeyEvent* event)
{
    // Tab and Shift+Tab move between boxes as everywhere else.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    // Select All is the quick way to type over a full box. It is handled here, before the key
    // filter sees its control code: a group box one short of full would move on after it.
    if (event->matches(QKeySequence::SelectAll)) {
        box->selectAll();
        return true;
    }
    const char16_t typed = typedCode(event);
    if (typed == 0)
        return false;

    const qsizetype selected = box->selectedText().size();
    const FieldRule::KeyVerdict verdict = rule.filterKey(typed, box->text().size(), selected);

    if (verdict.restoreSaved) {
        box->setText(m_savedText);
        if (rule.escSelectsAll)
            box->selectAll();
    }
    if (verdict.advance) {
        // Queued, so that the key in hand lands in this box before the focus moves on.
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab,
                                                       Qt::NoModifier, QStringLiteral("\t")));
    }

    if (verdict.code == 0)
        return true;
    if (verdict.code == typed)
        return false;
    // The key went in changed (a small hexadecimal letter as its capital).
    box->insert(QString(QChar(verdict.code)));
    return true;
}

void FieldEditor::lostFocus(QLineEdit* box, const FieldRule& rule)
{
    if (box == m_savedBox)
        m_leavePending = false;
    using Outcome = FieldRule::LeaveVerdict::Outcome;
    const FieldRule::LeaveVerdict verdict = rule.checkLeave(box->text(), m_state.timeoutMinimum);
    switch (verdict.outcome) {
    case Outcome::Accept:
        if (box->text() != verdict.text)
            box->setText(verdict.text);
        return;
    case Outcome::RestoreSaved:
        box->setText(m_savedText);
        return;
    case Outcome::Reject:
        break;
    }

    // The remembered text comes back as it is, even if it is itself out of range: the user
    // has to come back to the box.
    box->setText(m_savedText);
    const QString message = rule.messageText(m_state.timeoutMinimum);
    // The focus stays where the user moved it; the message follows once it has got there.
    QMetaObject::invokeMethod(
        this,
        [window = QPointer<QWidget>(box->window()), message] { Messages::show(window, message); },
        Qt::QueuedConnection);
}
