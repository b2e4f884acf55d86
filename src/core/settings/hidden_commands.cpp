/*
 * Matches typed characters, one at a time, against a fixed table of ten-letter words, each naming
 * a switch and the value to set. The letters matched so far are kept in m_buffer between calls.
 */
#include "core/settings/hidden_commands.h"

const QList<HiddenCommands::Command>& HiddenCommands::commands()
{
    static const QList<Command> words{
        {QStringLiteral("VNNRFYRUCM"), Switch::ExtrasVisible, true},
        {QStringLiteral("JJPCCPUPYN"), Switch::ExtrasVisible, false},
        {QStringLiteral("XBDZFLUTYG"), Switch::ParityVisible, true},
        {QStringLiteral("XURUGVTBBT"), Switch::ParityVisible, false},
    };
    return words;
}

std::optional<HiddenCommands::Command> HiddenCommands::feed(QChar typed)
{
    const QChar letter = typed.toUpper();
    const qsizetype position = m_buffer.size();
    bool fits = false;
    // Only this position is checked. A buffer made of the starts of different words never equals a
    // whole word; once it reaches ten letters, no word has an eleventh, so the next letter empties
    // it.
    for (const Command& command : commands()) {
        if (position < command.word.size() && command.word.at(position) == letter) {
            fits = true;
            break;
        }
    }
    if (!fits) {
        m_buffer.clear();
        return std::nullopt;
    }
    m_buffer.append(letter);
    for (const Command& command : commands()) {
        if (m_buffer == command.word) {
            m_buffer.clear();
            return command;
        }
    }
    return std::nullopt;
}
