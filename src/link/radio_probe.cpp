#include "link/radio_probe.h"

#include <QEventLoop>
#include <QTimer>

#include <vector>

#include "core/protocol/radio_protocol.h"
#include "core/rules/rate_math.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "link/network_address.h"
#include "link/serial_link.h"
#include "link/worker_threads.h"

RadioProbe::~RadioProbe()
{
    cancel();
}

QList<int> RadioProbe::rateOrder(std::optional<int> first)
{
    QList<int> order;
    if (first && RateMath::standardRates().contains(QString::number(*first)))
        order.append(*first);
    for (int rate : {57600, 9600, 115200, 19200, 38400}) {
        if (!order.contains(rate))
            order.append(rate);
    }
    for (const QString& text : RateMath::standardRates()) {
        if (!order.contains(text.toInt()))
            order.append(text.toInt());
    }
    return order;
}

QString RadioProbe::nothingFound(const QStringList& portNames, const QList<int>& rates)
{
    QStringList rateTexts;
    for (int rate : rates)
        rateTexts.append(QString::number(rate));
    if (portNames.isEmpty())
        return tr("No serial port to search. Plug in the radio's adapter and try again.");
    return tr("No QDM radio answered on %1 at %2 bit/s. The radio must be powered and cabled "
              "to one of these ports.")
        .arg(portNames.join(QStringLiteral(", ")), rateTexts.join(QStringLiteral(", ")));
}

QString RadioProbe::searched(qsizetype ports, qsizetype radios)
{
    const QString where = ports == 1 ? tr("Searched 1 port") : tr("Searched %1 ports").arg(ports);
    const QString found = radios == 0   ? tr("no radio answered.")
                          : radios == 1 ? tr("1 radio answered.")
                                        : tr("%1 radios answered.").arg(radios);
    return where + QStringLiteral(": ") + found;
}

QString RadioProbe::notSearched(const Port& port)
{
    return tr("%1: could not start: %2").arg(port.name, WorkerThreads::refusal());
}

int RadioProbe::probeWaitMs(int rate, bool markParity)
{
    const auto enter = RadioProtocol::enterConfiguration();
    const int characters = int(enter.bytes.size() + enter.prefix.size());
    const int bits = characters * (markParity ? 11 : 10);
    // Twice the wire time: a USB adapter hands bytes over in its own time slices.
    return 2 * ((bits * 1000 + rate - 1) / rate) + MarginMs;
}

void RadioProbe::cancel()
{
    m_cancelled = true;
}

// One port's link, living on the port's search thread.
struct RadioProbe::Line
{
    explicit Line(const Port& port) : exchange(link), transfer(link, exchange)
    {
        link.setPortDirectory(PortDirectory::single(port.number, port.device));
    }

    SerialLink link;
    CommandExchange exchange;
    ImageTransfer transfer;
};

int RadioProbe::letGoWaitMs(int rate, bool markParity)
{
    const int bits = int(RadioProtocol::leaveConfiguration().bytes.size()) * (markParity ? 11 : 10);
    return (bits * 1000 + rate - 1) / rate + LetGoMarginMs;
}

void RadioProbe::letGo(Line& line, int rate, bool markParity, bool* heard)
{
    // Sent without waiting for an answer: a radio that took the enter command answers only
    // after the time this probe waited. The leave command is on the wire before the line
    // changes rate for the next probe; whatever comes meanwhile tells that something is there.
    const RadioProtocol::Command leave = RadioProtocol::leaveConfiguration();
    (void)line.exchange.exchange(true, leave.bytes, {}, 0, 0);
    QEventLoop wait;
    QTimer::singleShot(letGoWaitMs(rate, markParity), &wait, &QEventLoop::quit);
    wait.exec();
    *heard = *heard || !line.link.receiveBuffer().isEmpty();
    (void)line.link.close();
    (void)line.link.takeNotices();
}

RadioProbe::Attempt RadioProbe::probe(Line& line, const Port& port, int rate, bool markParity,
                                      int waitMs)
{
    QMetaObject::invokeMethod(this, [this, port, rate] { Q_EMIT probing(port, rate); });
    PortSettings settings;
    settings.portNumber = port.number;
    settings.baudRate = rate;
    settings.parity = markParity ? QLatin1Char('M') : QLatin1Char('N');
    line.link.setSettings(settings);

    Attempt attempt;
    line.exchange.timer().setInterval(waitMs);
    const LinkResult entered = line.transfer.enterConfigurationMode();
    (void)line.link.takeNotices();
    // Bytes that are not the answer: a late answer to an earlier probe, or a device that
    // talks at another rate.
    attempt.heard = !line.exchange.lastExchange().received.isEmpty();
    if (!entered.ok()) {
        // A port that cannot be opened at one rate cannot at any.
        attempt.openFailed = entered.failure == LinkResult::Failure::OpenFailed;
        if (attempt.openFailed) {
            attempt.unopened = line.link.errorDetails(); // closing forgets why
            (void)line.link.close();
        } else
            letGo(line, rate, markParity, &attempt.heard);
        return attempt;
    }

    // It answered: from here on it is a radio, which gets the ordinary time-out, unless the
    // search has been cancelled meanwhile; then it is only let go.
    attempt.answered = true;
    line.exchange.timer().setInterval(CommandExchange::DefaultTimeoutMs);
    Found found{port, rate, {}};
    const LinkResult read =
        m_cancelled ? LinkResult{LinkResult::Failure::Interrupted, -1, {}, {}}
                    : line.transfer.readImage(found.image, {.verify = false, .modeEntered = true});
    if (!read.ok()) {
        // An answer that came late from a probe at another rate leaves the radio deaf to
        // this one; it is sought again with the whole time-out.
        attempt.heard = true;
        line.exchange.timer().setInterval(waitMs);
    }
    (void)line.transfer.leaveConfigurationMode();
    (void)line.link.takeNotices();
    if (read.ok())
        attempt.found = found;
    return attempt;
}

std::optional<RadioProbe::Found> RadioProbe::searchPort(const Port& port, const QList<int>& rates,
                                                        bool markParity, QString& unopened)
{
    // Everything here lives on this port's thread, waiting in its own local event loops.
    Line line(port);

    // A raw TCP line runs at the server's rate whatever is asked: one try says all.
    const auto address = NetworkAddress::parse(port.device);
    const QList<int> tried =
        address && address->kind == NetworkAddress::Kind::RawTcp ? rates.mid(0, 1) : rates;

    // First each rate with a wait only as long as the bytes need: a port without a radio
    // costs little.
    bool heard = false;
    for (int rate : tried) {
        if (m_cancelled)
            return std::nullopt;
        const Attempt attempt = probe(line, port, rate, markParity, probeWaitMs(rate, markParity));
        if (attempt.openFailed)
            unopened = attempt.unopened;
        if (attempt.found || attempt.openFailed)
            return attempt.found;
        heard = heard || attempt.heard;
    }
    if (!heard)
        return std::nullopt;

    // Something answered, too late to be told at which rate: a radio slower than the first
    // waits. Once every late answer has come, each rate again with the whole time-out, so that
    // an answer can belong to no other probe than its own.
    QEventLoop quiet;
    QTimer::singleShot(CommandExchange::DefaultTimeoutMs, &quiet, &QEventLoop::quit);
    quiet.exec();
    for (int rate : tried) {
        if (m_cancelled)
            return std::nullopt;
        const Attempt attempt =
            probe(line, port, rate, markParity, CommandExchange::DefaultTimeoutMs);
        // Here an answer is this probe's own: a radio that then fails its read is not
        // sought at further rates.
        if (attempt.found || attempt.openFailed || attempt.answered)
            return attempt.found;
    }
    return std::nullopt;
}

RadioProbe::Outcome RadioProbe::run(const QList<Port>& ports, const QList<int>& rates,
                                    bool markParity)
{
    Outcome outcome;
    if (m_running)
        return outcome;
    m_running = true;
    m_cancelled = false;

    std::vector<std::optional<Found>> results(size_t(ports.size()));
    std::vector<QString> unopened(size_t(ports.size()));
    WorkerThreads threads;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const Port port = ports.at(i);
        const bool started =
            threads.start([this, port, rates, markParity, &results, &unopened, i] {
                results[size_t(i)] = searchPort(port, rates, markParity, unopened[size_t(i)]);
            });
        if (!started)
            outcome.unsearched.append(port);
    }
    threads.waitForAll();

    for (const std::optional<Found>& found : results) {
        if (found)
            outcome.radios.append(*found);
    }
    for (const QString& reason : unopened) {
        if (!reason.isEmpty())
            outcome.unopened.append(reason);
    }
    outcome.cancelled = m_cancelled;
    m_running = false;
    return outcome;
}
