#pragma once

#include <QByteArray>
#include <QList>

// The Telnet layer of an RFC 2217 connection, byte by byte: splits what the server sends into
// the radio's data and the Telnet commands woven into it, and escapes the data going out.
//
// The radio's image holds FF bytes, which Telnet reserves (IAC); they travel doubled both
// ways. A command may be cut anywhere by the network, so the parser keeps its place between
// calls. A subnegotiation longer than any the program understands is dropped, not buffered
// without end.
class TelnetCodec
{
public:
    enum Byte : quint8
    {
        Se = 240,
        Sb = 250,
        Will = 251,
        Wont = 252,
        Do = 253,
        Dont = 254,
        Iac = 255,
    };

    static constexpr qsizetype MaxSubnegotiation = 64;

    struct Command
    {
        enum class Kind
        {
            Negotiation,    // WILL, WONT, DO or DONT an option
            Subnegotiation, // SB option payload SE
        };
        Kind kind = Kind::Negotiation;
        quint8 verb = 0; // Will, Wont, Do or Dont for a negotiation; Sb otherwise
        quint8 option = 0;
        QByteArray payload; // a subnegotiation's bytes after the option, IAC IAC undone
        friend bool operator==(const Command&, const Command&) = default;
    };

    // The data among `bytes`; the commands found are appended to `commands`.
    [[nodiscard]] QByteArray feed(const QByteArray& bytes, QList<Command>* commands);
    void reset() { *this = TelnetCodec(); }

    // `data` with every FF doubled.
    [[nodiscard]] static QByteArray escape(const QByteArray& data);
    [[nodiscard]] static QByteArray negotiation(quint8 verb, quint8 option);
    // SB option payload IAC SE, FF bytes of the payload doubled.
    [[nodiscard]] static QByteArray subnegotiation(quint8 option, const QByteArray& payload);

private:
    enum class State
    {
        Data,
        Iac,       // after IAC
        Option,    // after IAC and a negotiation verb
        SubOption, // after IAC SB
        Sub,       // in a subnegotiation's payload
        SubIac,    // after IAC within a subnegotiation
    };
    State m_state = State::Data;
    quint8 m_verb = 0;
    Command m_sub;
    bool m_subOverflow = false;
};
