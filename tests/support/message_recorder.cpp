/*
 * Swaps the program's message presenter for a recording one on construction and puts the previous
 * presenter back on destruction, so only boxes shown during the recorder's life are captured.
 */
#include "support/message_recorder.h"

MessageRecorder::MessageRecorder()
{
    m_previous = Messages::setPresenter([this](QMessageBox& box) {
        m_shown.append({box.windowTitle(), box.text(), box.detailedText(), box.informativeText(),
                        box.standardButtons(), box.icon()});
        // Queued answers are used first in, first out; once they run out every box gets OK.
        return m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    Messages::setPresenter(m_previous);
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out.append(s.text);
    return out;
}
