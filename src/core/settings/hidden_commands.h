#pragma once

#include <QList>
#include <QString>

#include <optional>

// Recognises the service words typed into the About window. Letters are collected position
// by position: a letter is kept when it matches the next position of any of the words,
// whichever word the letters before it came from; anything else empties the collection and
// is itself dropped. Only a collection equal to a whole word runs that word, and running it
// empties the collection again.
class HiddenCommands
{
public:
    enum class Switch
    {
        ExtrasVisible,
        ParityVisible
    };

    struct Command
    {
        QString word;
        Switch setting;
        bool value;
    };

    static constexpr int WordLength = 10;

    // The words in the order they are tried.
    [[nodiscard]] static const QList<Command>& commands();

    // Takes one typed character; gives the command it completes, if any.
    [[nodiscard]] std::optional<Command> feed(QChar typed);
    void clear() { m_buffer.clear(); }
    [[nodiscard]] const QString& buffer() const { return m_buffer; }

private:
    QString m_buffer;
};
