/*
 * Drives the client side of the COM-PORT-OPTION handshake. start() resets everything and sends the
 * opening offers. receive() feeds the server's bytes to the Telnet codec, dispatches each command
 * and appends the answers to the caller's reply buffer. The stage moves from Offering to Settling
 * when the server's DO for the option arrives. Each acknowledged line setting clears its bit in
 * m_answersDue, and the last one moves the stage to Ready. A mismatching answer or a DONT moves it
 * to Refused with a message. RTS answers are tracked apart from the stage, so that a silent server
 * only collects remarks.
 */
#include "link/com_port_negotiation.h"

#include <QtEndian>

#include <utility>

namespace {

// These four settings gate Ready. SetControl is left out because its answer may never come.
constexpr int LineCodes[] = {ComPortNegotiation::SetBaudRate, ComPortNegotiation::SetDataSize,
                             ComPortNegotiation::SetParity, ComPortNegotiation::SetStopSize};

int dueBit(int code)
{
    // Each code gets one bit: SetBaudRate (1) is 2 and SetStopSize (4) is 16, and bit 0 stays
    // unused.
    return 1 << code;
}

QString rtsText(bool on)
{
    return on ? QStringLiteral("RTS on") : QStringLiteral("RTS off");
}

} // namespace

QByteArray ComPortNegotiation::start(const PortSettings& settings, bool rts)
{
    *this = ComPortNegotiation();
    m_settings = settings;
    m_rts = rts;
    // These are recorded so that the server's echoes of these offers are not answered a second
    // time.
    m_willSent.set(ComPortOption);
    m_willSent.set(Binary);
    m_doSent.set(Binary);
    return TelnetCodec::negotiation(TelnetCodec::Will, ComPortOption) +
           TelnetCodec::negotiation(TelnetCodec::Will, Binary) +
           TelnetCodec::negotiation(TelnetCodec::Do, Binary);
}

QByteArray ComPortNegotiation::command(Code code, const QByteArray& value)
{
    return TelnetCodec::subnegotiation(ComPortOption, char(code) + value);
}

QByteArray ComPortNegotiation::requested(Code code) const
{
    switch (code) {
    case SetBaudRate: {
        QByteArray value(4, '\0');
        // The rate goes out as four bytes in network order: 9600 becomes 00 00 25 80.
        qToBigEndian(quint32(m_settings.baudRate), value.data());
        return value;
    }
    case SetDataSize:
        return QByteArray(1, char(m_settings.dataBits));
    case SetParity:
        // 1 none, 4 mark: the two the PC settings offer.
        return QByteArray(1, char(m_settings.parity == QLatin1Char('M') ? 4 : 1));
    case SetStopSize:
        // The codes are 1 for one stop bit, 2 for two and 3 for one and a half. Any other value is
        // sent as 1.
        return QByteArray(1, char(m_settings.stopBits == 2.0f   ? 2
                                  : m_settings.stopBits == 1.5f ? 3
                                                                : 1));
    case SetControl:
        return QByteArray(1, char(m_rts ? RtsOn : RtsOff));
    case ServerOffset:
        break;
    }
    // ServerOffset gets an empty value.
    return {};
}

QByteArray ComPortNegotiation::lineSettings() const
{
    QByteArray out;
    // The settings go out in the order baud rate, data size, parity, stop size.
    for (const int code : LineCodes)
        out += command(Code(code), requested(Code(code)));
    return out;
}

QByteArray ComPortNegotiation::receive(const QByteArray& bytes, QByteArray* reply)
{
    QList<TelnetCodec::Command> commands;
    // The codec returns the bytes left once Telnet commands are removed, and collects those
    // commands in order.
    const QByteArray data = m_codec.feed(bytes, &commands);
    for (const TelnetCodec::Command& each : commands) {
        // Subnegotiations for options other than COM-PORT-OPTION are dropped without an answer.
        if (each.kind == TelnetCodec::Command::Kind::Negotiation)
            onNegotiation(each, reply);
        else if (each.option == ComPortOption)
            onComPort(each.payload);
    }
    return data;
}

void ComPortNegotiation::onNegotiation(const TelnetCodec::Command& offer, QByteArray* reply)
{
    const quint8 option = offer.option;
    const bool ours = option == ComPortOption || option == Binary || option == SuppressGoAhead;
    switch (offer.verb) {
    case TelnetCodec::Do:
        if (!ours) {
            *reply += TelnetCodec::negotiation(TelnetCodec::Wont, option);
            break;
        }
        // Only the first DO for an option gets a WILL, so repeated DOs cannot start an endless
        // exchange of offers.
        if (!m_willSent.test(option)) {
            m_willSent.set(option);
            *reply += TelnetCodec::negotiation(TelnetCodec::Will, option);
        }
        // The stage check keeps a repeated DO from sending the settings and arming the
        // acknowledgement bits again.
        if (option == ComPortOption && m_stage == Stage::Offering) {
            *reply += lineSettings();
            *reply += command(SetControl, requested(SetControl));
            m_rtsSent = true;
            m_rtsUnanswered = true;
            for (const int code : LineCodes)
                m_answersDue |= dueBit(code);
            m_stage = Stage::Settling;
        }
        break;
    case TelnetCodec::Dont:
        // Only the first refusal is recorded, and so is any refusal that arrives while the stage
        // is Settling or Ready.
        if (option == ComPortOption && m_stage != Stage::Refused) {
            m_stage = Stage::Refused;
            m_refusal = tr("The server does not let this program set the line (it refused "
                           "the COM-PORT-OPTION of RFC 2217). If its line settings are fixed, "
                           "name the port socket://host:port instead.");
        }
        break;
    case TelnetCodec::Will:
        // The server may send binary data and drop go-aheads. Any other offer from it is declined.
        if (option == Binary || option == SuppressGoAhead) {
            if (!m_doSent.test(option)) {
                m_doSent.set(option);
                *reply += TelnetCodec::negotiation(TelnetCodec::Do, option);
            }
        } else {
            *reply += TelnetCodec::negotiation(TelnetCodec::Dont, option);
        }
        break;
    default: // WONT: nothing to answer
        break;
    }
}

void ComPortNegotiation::onComPort(const QByteArray& payload)
{
    // Server answers carry the code plus 100, so a first byte of 100 or less is not an answer.
    if (payload.isEmpty() || quint8(payload.at(0)) <= ServerOffset)
        return;
    // For example, 102 becomes 2, which is SetDataSize.
    const int code = quint8(payload.at(0)) - ServerOffset;
    const QByteArray value = payload.mid(1);
    if (code == SetControl) {
        // Any well-formed RTS answer clears the flag, even one that reports the other level.
        if (!value.isEmpty() && (quint8(value.at(0)) == RtsOn || quint8(value.at(0)) == RtsOff))
            m_rtsUnanswered = false;
        return;
    }
    // An answer that is not due, such as a repeat, is ignored, so it cannot be judged twice.
    if (code < SetBaudRate || code > SetStopSize || !(m_answersDue & dueBit(code)))
        return;
    m_answersDue &= ~dueBit(code);
    // The comparison uses the value built from the stored settings, which stay fixed from start()
    // onward.
    checkAnswer(Code(code), value, requested(Code(code)));
    // A Refused stage stays Refused, even after every bit has cleared.
    if (m_stage == Stage::Settling && m_answersDue == 0)
        m_stage = Stage::Ready;
}

void ComPortNegotiation::checkAnswer(Code code, const QByteArray& value, const QByteArray& asked)
{
    // The first refusal message is kept, and later mismatches do not replace it.
    if (value == asked || m_stage == Stage::Refused)
        return;
    m_stage = Stage::Refused;
    m_refusal = tr("The server refused the %1 %2: it answered %3.")
                    .arg(settingName(code), describe(code, asked), describe(code, value));
}

QString ComPortNegotiation::settingName(Code code)
{
    switch (code) {
    case SetBaudRate:
        return tr("baud rate");
    case SetDataSize:
        return tr("data size");
    case SetParity:
        return tr("parity");
    case SetStopSize:
        return tr("stop bits");
    default:
        break;
    }
    return tr("setting");
}

QString ComPortNegotiation::describe(Code code, const QByteArray& value)
{
    // A four-byte value is read back as network order, so 00 00 25 80 reads as "9600 bit/s".
    if (code == SetBaudRate && value.size() == 4)
        return tr("%1 bit/s").arg(qFromBigEndian<quint32>(value.constData()));
    if (value.size() != 1)
        return tr("a malformed value (%1 bytes)").arg(value.size());
    const int v = quint8(value.at(0));
    if (code == SetDataSize)
        return tr("%1 bits").arg(v);
    if (code == SetParity) {
        static const char* const names[] = {"none", "odd", "even", "mark", "space"};
        // Codes 1 to 5 map to names, and anything else is shown as its number.
        return v >= 1 && v <= 5 ? QString::fromLatin1(names[v - 1]) : tr("code %1").arg(v);
    }
    if (code == SetStopSize) {
        static const char* const names[] = {"1", "2", "1.5"};
        return v >= 1 && v <= 3 ? QString::fromLatin1(names[v - 1]) : tr("code %1").arg(v);
    }
    return tr("code %1").arg(v);
}

QByteArray ComPortNegotiation::setRts(bool on)
{
    if (on == m_rts)
        return {};
    m_rts = on;
    // Before the option is up, only m_rts changes. The DO handler then sends the new level through
    // requested(SetControl).
    if (!m_rtsSent)
        return {}; // goes out with the line settings
    // The previous command is still waiting, so its level, which is the opposite of `on`, is
    // recorded as unanswered. For example, on with no answer and then off records "RTS on".
    if (m_rtsUnanswered)
        m_unansweredRts.append(rtsText(!on));
    m_rtsUnanswered = true;
    return command(SetControl, requested(SetControl));
}

QStringList ComPortNegotiation::takeUnansweredRts()
{
    // The level still waiting is counted too. The flag is then cleared so that the next take does
    // not report it again.
    if (m_rtsUnanswered)
        m_unansweredRts.append(rtsText(m_rts));
    m_rtsUnanswered = false;
    return std::exchange(m_unansweredRts, {});
}
