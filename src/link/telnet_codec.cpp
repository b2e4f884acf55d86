/*
 * Splits incoming Telnet bytes into data and commands with a byte-by-byte state machine, and
 * builds outgoing commands and escaped data. feed() keeps its state, the pending verb and the
 * subnegotiation being collected in members, so a command cut across two network reads resumes
 * where the previous call stopped. The static builders hold no state and double every FF they
 * send.
 */
#include "link/telnet_codec.h"

QByteArray TelnetCodec::feed(const QByteArray& bytes, QList<Command>* commands)
{
    QByteArray data;
    data.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = quint8(c);
        // The state carries over between calls: an FF that ends one call leaves State::Iac, so the
        // next call's first byte is read as a command, not data.
        switch (m_state) {
        case State::Data:
            if (byte == Iac)
                m_state = State::Iac;
            else
                data.append(c);
            break;
        case State::Iac:
            if (byte == Iac) {
                data.append(c);
                m_state = State::Data;
            } else if (byte >= Will) {
                m_verb = byte;
                m_state = State::Option;
            } else if (byte == Sb) {
                m_state = State::SubOption;
            } else {
                // NOP, data mark, break, go ahead and their kind carry nothing for the radio.
                m_state = State::Data;
            }
            break;
        case State::Option:
            commands->append({Command::Kind::Negotiation, m_verb, byte, {}});
            m_state = State::Data;
            break;
        case State::SubOption:
            // Each subnegotiation starts empty and clears the overflow flag left by an earlier
            // one.
            m_sub = {Command::Kind::Subnegotiation, Sb, byte, {}};
            m_subOverflow = false;
            m_state = State::Sub;
            break;
        case State::Sub:
            if (byte == Iac) {
                m_state = State::SubIac;
            } else if (m_sub.payload.size() < MaxSubnegotiation) {
                m_sub.payload.append(c);
            } else {
                // Once past MaxSubnegotiation, bytes are still consumed up to IAC SE so they are
                // never taken as data, and the whole command is dropped at SE.
                m_subOverflow = true;
            }
            break;
        case State::SubIac:
            if (byte == Iac) {
                if (m_sub.payload.size() < MaxSubnegotiation)
                    m_sub.payload.append(c);
                else
                    m_subOverflow = true;
                m_state = State::Sub;
            } else if (byte == Se) {
                if (!m_subOverflow)
                    commands->append(m_sub);
                m_state = State::Data;
            } else {
                // A command inside a subnegotiation ends it unfinished; the command stands.
                m_state = State::Iac;
                // Re-feeds this byte in the Iac state, so it is handled exactly as outside a
                // subnegotiation: IAC WILL within one still yields a negotiation once the option
                // byte arrives.
                const QByteArray rest = feed(QByteArray(1, c), commands);
                data.append(rest);
            }
            break;
        }
    }
    return data;
}

QByteArray TelnetCodec::escape(const QByteArray& data)
{
    QByteArray out;
    // The extra 8 bytes give room for a few doubled FFs; more simply grow the array.
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        if (quint8(c) == Iac)
            out.append(c);
    }
    return out;
}

QByteArray TelnetCodec::negotiation(quint8 verb, quint8 option)
{
    QByteArray out;
    out.append(char(Iac)).append(char(verb)).append(char(option));
    return out;
}

QByteArray TelnetCodec::subnegotiation(quint8 option, const QByteArray& payload)
{
    QByteArray out;
    out.append(char(Iac)).append(char(Sb)).append(char(option));
    out.append(escape(payload));
    out.append(char(Iac)).append(char(Se));
    return out;
}
