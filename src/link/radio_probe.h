#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

#include "core/image/parameter_image.h"

// Looks for QDM radios: on each port, at each rate in turn, sends the enter command and waits
// for 0xCC "COM" only as long as the bytes need on the wire plus a margin, not the 3 s of an
// ordinary exchange. A radio that answers has its image read (for its MAC address, firmware,
// role and channel) and is let go again: configuration mode is left and the port closed.
// One radio per port: a port's search ends with the first rate that answers.
//
// A probe left unanswered may still have put a slow radio into configuration mode: it is
// followed by the leave command at the same rate before the line changes rate. When bytes
// came that answered no probe in time, a radio slower than the short waits is there: once
// they have died away, the port is searched again at every rate with the whole 3000 ms
// exchange time-out, so that an answer is counted at the rate of its own probe only.
//
// The ports are searched in parallel, each on a thread of its own with a link of its own (a
// port whose thread the system refuses is not searched, and said so);
// run() waits for them in a local event loop, so a window stays responsive and a command-line
// tool needs a QCoreApplication only. The window and qdm-cli both search through here.
// cancel() starts no further probe; a radio that answered is let go first.
//
// The enter and leave commands sent at a wrong rate reach a radio in data mode as noise,
// which it may pass on over the air.
class RadioProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int MarginMs = 100;     // on top of the wire time, for the radio and the OS
    static constexpr int LetGoMarginMs = 15; // for the OS to hand the leave command on

    struct Port
    {
        int number = 0; // as in the port list: 1 is COM1
        QString device; // what the system opens
        QString name;   // what the user is told
    };

    struct Found
    {
        Port port;
        int rate = 0;
        ParameterImage image; // the radio's whole EEPROM
    };

    struct Outcome
    {
        QList<Found> radios;  // in the order of the ports given
        QStringList unopened; // for each port that could not be opened: which, and why
        QList<Port> unsearched; // ports whose search could not start (WorkerThreads::refusal())
        bool cancelled = false;
    };

    using QObject::QObject;
    ~RadioProbe() override;

    // The rates in the order they are tried: `first` (the PC's stored rate), then 57600,
    // 9600, 115200, 19200, 38400 and the rest of the ten from the lowest.
    [[nodiscard]] static QList<int> rateOrder(std::optional<int> first = std::nullopt);
    // What the user is told when no radio answered: where and at what rates it was sought.
    [[nodiscard]] static QString nothingFound(const QStringList& portNames,
                                              const QList<int>& rates);
    // "Searched 23 ports: 20 radios answered."
    [[nodiscard]] static QString searched(qsizetype ports, qsizetype radios);
    // "COM3 (/dev/ttyS2): could not start: ..." for a port of Outcome::unsearched.
    [[nodiscard]] static QString notSearched(const Port& port);
    // How long one probe waits for the answer to the enter command at `rate`.
    [[nodiscard]] static int probeWaitMs(int rate, bool markParity = false);

    // Searches every port at every rate (in the order given) and waits until all are done or
    // cancel() is called; after a cancel no further probe starts.
    [[nodiscard]] Outcome run(const QList<Port>& ports, const QList<int>& rates,
                              bool markParity = false);
    void cancel();
    [[nodiscard]] bool isRunning() const { return m_running; }

Q_SIGNALS:
    // A probe is about to be sent on `port` at `rate`.
    void probing(const RadioProbe::Port& port, int rate);

private:
    struct Line;
    struct Attempt
    {
        std::optional<Found> found;
        bool answered = false; // the enter command was answered in time
        bool heard = false;    // bytes came that were no answer to this probe
        bool openFailed = false;
        QString unopened; // why the port could not be opened
    };

    // How long the leave command after an unanswered probe is given to get onto the wire.
    [[nodiscard]] static int letGoWaitMs(int rate, bool markParity);

    // A port that cannot be opened leaves the reason in `unopened`.
    std::optional<Found> searchPort(const Port& port, const QList<int>& rates, bool markParity,
                                    QString& unopened);
    Attempt probe(Line& line, const Port& port, int rate, bool markParity, int waitMs);
    static void letGo(Line& line, int rate, bool markParity, bool* heard);

    std::atomic<bool> m_cancelled{false};
    bool m_running = false;
};
