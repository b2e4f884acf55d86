#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <bitset>

#include "core/protocol/port_settings.h"
#include "link/telnet_codec.h"

// The client's side of RFC 2217 (Telnet COM-PORT-OPTION), without the socket: what to send
// to the server, what its answers mean, and the data for the radio among them.
//
// start() offers the option (and binary transmission both ways, since the radio's bytes are
// 8-bit); once the server agrees, the line settings go out (baud rate, data bits, parity,
// stop bits, RTS) and the line is ready when the server has acknowledged the four line
// settings with the values asked for. A server that answers another value has refused that
// setting: refusal() names it. Control lines are another matter: ser2net in front of a
// pseudo-terminal never answers an RTS change, since a pty has no RTS, so an unanswered RTS
// change is only remarked on (rtsUnanswered()).
class ComPortNegotiation
{
    Q_DECLARE_TR_FUNCTIONS(ComPortNegotiation)

public:
    static constexpr quint8 Binary = 0;
    static constexpr quint8 SuppressGoAhead = 3;
    static constexpr quint8 ComPortOption = 44;

    // The client's COM-PORT-OPTION commands; the server answers each with the code + 100.
    enum Code : quint8
    {
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        ServerOffset = 100,
    };
    // Values of SetControl for the RTS line.
    static constexpr quint8 RtsOn = 11;
    static constexpr quint8 RtsOff = 12;

    enum class Stage
    {
        Offering, // waiting for the server to take up the option
        Settling, // line settings sent, acknowledgements outstanding
        Ready,
        Refused,
    };

    // The opening offer; the settings go out when the server accepts the option.
    [[nodiscard]] QByteArray start(const PortSettings& settings, bool rts);
    // Takes the server's bytes: returns the radio's data among them and appends to `reply`
    // what must be sent back.
    [[nodiscard]] QByteArray receive(const QByteArray& bytes, QByteArray* reply);
    // The command that sets RTS, or nothing when the server has it already or the option
    // is not up yet (then the setting goes out with the others).
    [[nodiscard]] QByteArray setRts(bool on);

    [[nodiscard]] Stage stage() const { return m_stage; }
    // Why the line cannot be used: the setting the server refused, or the option itself.
    [[nodiscard]] const QString& refusal() const { return m_refusal; }
    // The RTS changes the server never answered, oldest first ("RTS on"), taken once.
    [[nodiscard]] QStringList takeUnansweredRts();
    // The settings asked for, for messages.
    [[nodiscard]] const PortSettings& settings() const { return m_settings; }

    // The radio's data escaped for the connection.
    [[nodiscard]] static QByteArray escape(const QByteArray& data)
    {
        return TelnetCodec::escape(data);
    }

private:
    void onNegotiation(const TelnetCodec::Command& offer, QByteArray* reply);
    void onComPort(const QByteArray& payload);
    void checkAnswer(Code code, const QByteArray& value, const QByteArray& asked);
    [[nodiscard]] QByteArray lineSettings() const;
    [[nodiscard]] static QByteArray command(Code code, const QByteArray& value);
    [[nodiscard]] QByteArray requested(Code code) const;
    [[nodiscard]] static QString settingName(Code code);
    [[nodiscard]] static QString describe(Code code, const QByteArray& value);

    TelnetCodec m_codec;
    PortSettings m_settings;
    Stage m_stage = Stage::Offering;
    QString m_refusal;
    int m_answersDue = 0; // bit per line setting not yet acknowledged
    bool m_rts = false;
    bool m_rtsUnanswered = false; // the last RTS command still waits for its answer
    bool m_rtsSent = false;       // the server has been told an RTS level
    QStringList m_unansweredRts;
    // Options this side has offered (WILL) and asked for (DO), so no offer is answered twice.
    std::bitset<256> m_willSent;
    std::bitset<256> m_doSent;
};
