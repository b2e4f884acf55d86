#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "gui/window/messages.h"

// Stands in for the user in front of the program's message boxes while it lives: records
// each box (text, detailed and informative text, title, buttons) and answers it with the next
// queued answer, or OK when none is queued.
class MessageRecorder
{
public:
    struct Shown
    {
        QString title;
        QString text;
        QString details;
        QString informative; // the paragraph below the text
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void answerNext(QMessageBox::StandardButton answer) { m_answers.append(answer); }

    [[nodiscard]] const QList<Shown>& shown() const { return m_shown; }
    [[nodiscard]] QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QList<QMessageBox::StandardButton> m_answers;
    Messages::Presenter m_previous;
};
