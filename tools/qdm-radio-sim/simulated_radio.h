#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// A QDM radio as the program sees it from the serial line: bytes in, answer bytes out.
// No I/O and no clock: the host feeds it what arrives on the line and sends what it answers,
// after the delay each answer asks for. That keeps it small enough for a fuzzer to drive.
//
// Data mode: only "AT+++" CR is heard; the radio answers 0xCC "COM" and enters configuration
// mode. Configuration mode adds 0xCC "ATO" CR (answer 0xCC "DAT", back to data mode), block
// reads (CC C0 A L -> CC A L and the L bytes from A) and block writes (CC C1 A L and L bytes
// -> A L and the last byte). Anything else is ignored without an answer.
//
// Faults make it misbehave on chosen commands, for tests of the program's error handling.
class SimulatedRadio
{
public:
    static constexpr int EepromSize = 256;

    enum class CommandKind
    {
        Enter,
        Leave,
        ReadBlock,
        WriteBlock
    };

    // Which commands a fault applies to: every command, every command of a kind, or the
    // read or write of one block (0..3).
    struct Target
    {
        std::optional<CommandKind> kind; // none: every command
        int block = -1;                  // -1: every block

        [[nodiscard]] bool covers(CommandKind command, int commandBlock) const;
        // "all", "enter", "leave", "read", "read:K", "write", "write:K"
        [[nodiscard]] static std::optional<Target> parse(const QString& text);
    };

    struct Delay
    {
        Target target;
        int ms = 0;
    };

    struct Faults
    {
        QList<Target> noAnswer;   // swallow the command without answering
        QList<Target> extraByte;  // one byte (0x00) too many after the answer
        QList<Target> echo;       // the command echoed ahead of the answer
        QList<Target> trailingCr; // a carriage return after the answer
        QList<Delay> delays;      // hold the answer back
        // After the first block write, every read returns a different byte at this address.
        std::optional<int> corruptReadBack;
    };

    struct Reply
    {
        QByteArray bytes;
        int delayMs = 0; // wait this long before sending
        CommandKind command;
        int block = -1; // the block a read or write addressed, if it is one of the four
    };

    explicit SimulatedRadio(QByteArray eeprom = factoryEeprom(), Faults faults = {});

    // Takes bytes from the line; returns the answers they complete, in order.
    [[nodiscard]] QList<Reply> feed(QByteArrayView bytes);
    // Forgets a half-received command (the host calls this when the line has gone quiet).
    void discardPartial() { m_input.clear(); }
    // Power off and on: configuration mode ends and a half-received command is lost. The
    // EEPROM stays, and with it a newly written interface rate, which the host applies now.
    void powerCycle();

    // The interface rate the radio listens and talks at: its crystal divided through the
    // EEPROM's divisor, in the program's own arithmetic.
    [[nodiscard]] float interfaceRate(int xtal) const;
    // Whether the radio makes out characters sent at `lineRate` while it runs at `radioRate`:
    // only within 3 %, the window the program allows a rate; beyond it they arrive garbled.
    [[nodiscard]] static bool hears(float radioRate, double lineRate);

    [[nodiscard]] bool inConfigurationMode() const { return m_configMode; }
    [[nodiscard]] const QByteArray& eeprom() const { return m_eeprom; }
    // True once after each block write that changed the EEPROM's contents on record.
    [[nodiscard]] bool takeWritten();

    // A radio fresh from the factory: firmware "1.11", a MAC address, a client on channel 16
    // at 57600 baud with the factory encryption key; 0xFF where nothing is set.
    [[nodiscard]] static QByteArray factoryEeprom();

private:
    [[nodiscard]] std::optional<Reply> answer(CommandKind kind, const QByteArray& command,
                                              int address, int length);
    void applyFaults(Reply& reply, const QByteArray& command) const;
    // Consumes one complete command from the front of the input; false when more input is
    // needed before anything can be decided.
    bool parseOne(QList<Reply>& replies);

    QByteArray m_eeprom;
    Faults m_faults;
    QByteArray m_input;
    bool m_configMode = false;
    bool m_writtenSinceStart = false;
    bool m_written = false;
};
