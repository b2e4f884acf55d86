#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/rules/field_rule.h"

class QEvent;
class QKeyEvent;
class QLineEdit;
struct ProgramState;

// The editor behind every numeric box of the parameter form. Entering a box remembers its
// text and selects it; each typed character passes the box's key filter; the address and key
// groups move on by themselves when a box is full; leaving a box normalises its text and,
// for a value out of range, puts the remembered text back and says what the range is.
//
// It watches the boxes through an event filter, so the boxes stay plain QLineEdits.
class FieldEditor : public QObject
{
    Q_OBJECT

public:
    // The interface-timeout minimum is read from state whenever the time-out box is left.
    explicit FieldEditor(const ProgramState& state, QObject* parent = nullptr);

    // The rule must outlive the editor: a catalogue row's.
    void attach(QLineEdit* box, const FieldRule& rule);

    // The text the last entered box had when it received the focus; one for all boxes, and
    // it belongs to that box.
    [[nodiscard]] QString savedText() const { return m_savedText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusIn(QLineEdit* box, Qt::FocusReason reason);
    void focusOut(QLineEdit* box, const FieldRule& rule, Qt::FocusReason reason);
    void gotFocus(QLineEdit* box);
    void clicked(QLineEdit* box);
    [[nodiscard]] bool keyPressed(QLineEdit* box, const FieldRule& rule, QKeyEvent* event);
    void lostFocus(QLineEdit* box, const FieldRule& rule);

    const ProgramState& m_state;
    QHash<QObject*, const FieldRule*> m_fields;
    QString m_savedText;
    QPointer<QLineEdit> m_savedBox;
    // The saved box has been entered and its leave check has not run since.
    bool m_leavePending = false;
};
