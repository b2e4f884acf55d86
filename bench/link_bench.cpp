// Link benchmark: how close Read Radio's and Write Radio's transfers come to the time their
// bytes need on the line, and how much CPU the program burns while it waits for an answer.
//
//   qdm-link-bench [--runs N] [--latency MS]      (default 7 runs, 2 ms latency)
//
// Each rate runs the link's read-image and write-image operations (configuration mode
// included) against qdm-radio-sim on a pseudo-terminal, the radio set to that rate. The
// simulator takes each command at the line's pace (it acts on it when its last character
// would have arrived), waits its latency, and sends the answer at the line rate, so an
// operation cannot take less than its limit:
//     (every byte of its own commands and answers) x 10 bits / rate  +  exchanges x latency.
// "window read" is Read Radio in the main window (offscreen): from the click until the form
// shows the radio's values and "Read successful." is about to be shown.
//
// "port ms" is the median time to open and close the port alone, which every transfer
// includes and the limit does not.
//
// The wait figure is one exchange the simulator never answers: wall time until the 3 s
// time-out, and the CPU time (user + system, getrusage) the process used meanwhile.
//
// At 57600 and 115200 bit/s the read and write also go through ser2net on the loopback
// address, in front of the same kind of simulated radio: over RFC 2217 (the program sets the
// line) and raw TCP (the line set on the server). Their medians are compared with the same
// operation on the local pseudo-terminal; the target is 1.15 x.
//
// The search figure is RadioProbe on a port whose radio never answers, at the ten rates: what
// an empty port costs a search.
//
// It prints and is not a test.

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "core/image/parameter_image.h"
#include "core/protocol/radio_protocol.h"
#include "gui/window/main_window.h"
#include "gui/form/messages.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "link/radio_probe.h"
#include "link/serial_link.h"
#include "simulator_process.h"
#include "support/ser2net_fixture.h"

namespace {

constexpr int TimeoutMs = CommandExchange::DefaultTimeoutMs;
constexpr int BitsPerCharacter = 10; // start, eight data bits, stop; no parity

// Port slot 0, its exchange and the transfer, opening `device` as COM1 at `rate`.
struct Link
{
    Link(const QString& device, int rate)
    {
        port.setPortDirectory(
            PortDirectory::build({}, {{1, device}}, PortDirectory::Naming::Discovered));
        PortSettings settings;
        settings.baudRate = rate;
        port.setSettings(settings);
        timer.setInterval(TimeoutMs);
    }
    SerialLink port;
    QTimer timer;
    CommandExchange exchange{port, &timer};
    ImageTransfer transfer{port, exchange};
};

// Bytes on the line for one command and its answer.
int lineBytes(const RadioProtocol::Command& command)
{
    return int(command.bytes.size() + command.prefix.size()) + command.extraCount;
}

// What one whole transfer puts on the line: enter, four blocks (each command and its answer),
// leave.
struct Traffic
{
    int bytes = 0;
    int exchanges = 0;
};

Traffic transferTraffic(bool write)
{
    Traffic traffic;
    const auto add = [&traffic](const RadioProtocol::Command& command) {
        traffic.bytes += lineBytes(command);
        ++traffic.exchanges;
    };
    add(RadioProtocol::enterConfiguration());
    const QByteArray block(RadioProtocol::BlockLength, '\0');
    for (int k = 0; k < RadioProtocol::BlockCount; ++k) {
        const int address = RadioProtocol::blockAddress(k);
        add(write ? RadioProtocol::writeBlock(address, block) : RadioProtocol::readBlock(address));
    }
    add(RadioProtocol::leaveConfiguration());
    return traffic;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The least time an operation can take: its bytes both ways on the wire and the radio's
// latency before each answer.
double limitMs(bool write, int rate, int latencyMs)
{
    const Traffic t = transferTraffic(write);
    return t.bytes * double(BitsPerCharacter) * 1000.0 / rate + t.exchanges * latencyMs;
}

struct Row
{
    int rate;
    const char* operation;
    double medianMs;
    double limitMs;
    double portMs; // opening and closing the port, which every transfer includes
};

// The simulated radio listening at `rate` and answering after `latencyMs`: its device, or
// nothing when it did not start.
std::optional<QString> startRadio(SimulatorProcess& sim, int rate, int latencyMs)
{
    return sim.start({QStringLiteral("--latency"), QString::number(latencyMs),
                      QStringLiteral("--rate"), QString::number(rate)},
                     "qdm-link-bench");
}

// Median times of read and write at one rate; nothing when a transfer failed.
std::optional<std::vector<Row>> measureRate(int rate, int runs, int latencyMs)
{
    SimulatorProcess sim;
    const auto device = startRadio(sim, rate, latencyMs);
    if (!device)
        return std::nullopt;
    Link link(*device, rate);

    // Opening a port takes a lock file (under /run/lock on Linux): its cost is part of every
    // transfer but no part of the line's, so it is shown on its own.
    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!link.port.open()) {
            std::fprintf(stderr, "qdm-link-bench: cannot open %s: %s\n", qPrintable(*device),
                         qPrintable(link.port.errorDetails()));
            return std::nullopt;
        }
        (void)link.port.close();
        opens.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double portMs = median(opens);

    std::vector<double> reads;
    std::vector<double> writes;
    ParameterImage image;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const LinkResult read = link.transfer.readImage(image);
        reads.push_back(clock.nsecsElapsed() / 1e6);
        if (!read.ok()) {
            std::fprintf(stderr, "qdm-link-bench: read failed at %d bit/s\n", rate);
            return std::nullopt;
        }
        clock.restart();
        const LinkResult written = link.transfer.writeImage(image);
        writes.push_back(clock.nsecsElapsed() / 1e6);
        if (!written.ok()) {
            std::fprintf(stderr, "qdm-link-bench: write failed at %d bit/s\n", rate);
            return std::nullopt;
        }
    }

    return std::vector<Row>{
        {rate, "read", median(reads), limitMs(false, rate, latencyMs), portMs},
        {rate, "write", median(writes), limitMs(true, rate, latencyMs), portMs}};
}

// Median read and write times through ser2net at `rate`, over RFC 2217 or raw TCP; nothing
// when a transfer failed.
std::optional<std::pair<double, double>> measureNetwork(int rate, bool rfc2217, int runs,
                                                        int latencyMs)
{
    SimulatorProcess sim;
    const auto device = startRadio(sim, rate, latencyMs);
    if (!device)
        return std::nullopt;
    Ser2netFixture server;
    if (!server.start(*device, QStringLiteral("%1n81").arg(rate))) {
        std::fprintf(stderr, "qdm-link-bench: %s\n", qPrintable(server.failure()));
        return std::nullopt;
    }
    Link link(rfc2217 ? server.rfc2217Url() : server.socketUrl(), rate);
    std::vector<double> reads;
    std::vector<double> writes;
    ParameterImage image;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const LinkResult read = link.transfer.readImage(image);
        reads.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const LinkResult written = read.ok() ? link.transfer.writeImage(image) : read;
        writes.push_back(clock.nsecsElapsed() / 1e6);
        if (!written.ok()) {
            std::fprintf(stderr, "qdm-link-bench: transfer through ser2net failed at %d bit/s%s\n",
                         rate, rfc2217 ? " (RFC 2217)" : " (raw TCP)");
            return std::nullopt;
        }
    }
    return std::make_pair(median(reads), median(writes));
}

// Read Radio in the main window: from the click until the form shows the radio and the
// success message is about to be shown. Nothing when a read failed.
std::optional<double> measureWindowRead(int rate, int runs, int latencyMs)
{
    SimulatorProcess sim;
    const auto device = startRadio(sim, rate, latencyMs);
    if (!device)
        return std::nullopt;
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString app = QStringLiteral("qdm-link-bench");
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), app);
        store.setValue(QStringLiteral("Ports/COM1"), *device);
        store.setValue(QStringLiteral("Settings/Port"), QStringLiteral("0"));
        store.setValue(QStringLiteral("Settings/Baud"),
                       QString::number(QList<int>{1200, 2400, 4800, 9600, 14400, 19200, 28800,
                                                  38400, 57600, 115200}
                                           .indexOf(rate)));
    }
    MainWindow window(app);
    window.activate();

    QElapsedTimer clock;
    double shownAt = -1;
    const auto previous = Messages::setPresenter([&](QMessageBox& box) {
        if (box.text() == QLatin1String("Read successful."))
            shownAt = clock.nsecsElapsed() / 1e6;
        return QMessageBox::Ok;
    });
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        shownAt = -1;
        clock.start();
        window.ui().Button_Read->click();
        if (shownAt < 0) {
            std::fprintf(stderr, "qdm-link-bench: Read Radio failed at %d bit/s\n", rate);
            Messages::setPresenter(previous);
            return std::nullopt;
        }
        times.push_back(shownAt);
    }
    Messages::setPresenter(previous);
    return median(times);
}

} // namespace

int main(int argc, char* argv[])
{
    // Read Radio runs in a real main window, which needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the link's image transfers against qdm-radio-sim."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("runs"), QStringLiteral("Transfers per rate and operation."),
         QStringLiteral("N"), QStringLiteral("7")},
        {QStringLiteral("latency"), QStringLiteral("The simulator's latency per answer."),
         QStringLiteral("MS"), QStringLiteral("2")},
    });
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int latencyMs = std::max(0, parser.value(QStringLiteral("latency")).toInt());

    std::printf("Link benchmark: qdm-radio-sim on a pseudo-terminal, %d runs per operation, "
                "simulator latency %d ms per exchange\n\n",
                runs, latencyMs);
    std::printf("%8s  %-11s  %9s  %8s  %6s  %-15s  %7s\n", "bit/s", "operation", "median ms",
                "limit ms", "ratio", "target", "port ms");
    bool failed = false;
    const auto print = [](int rate, const char* operation, double ms, double limit, double target,
                          std::optional<double> portMs) {
        const double ratio = ms / limit;
        std::printf("%8d  %-11s  %9.1f  %8.1f  %6.3f  <= %.2f %-7s  %7s\n", rate, operation, ms,
                    limit, ratio, target, ratio <= target ? "met" : "MISSED",
                    portMs ? qPrintable(QString::number(*portMs, 'f', 1)) : "-");
    };
    struct NetworkRow
    {
        int rate;
        const char* operation;
        double ms;
        double localMs;
    };
    std::vector<NetworkRow> networkRows;
    for (const int rate : {9600, 57600, 115200}) {
        const auto rows = measureRate(rate, runs, latencyMs);
        if (!rows) {
            failed = true;
            continue;
        }
        for (const Row& row : *rows)
            print(row.rate, row.operation, row.medianMs, row.limitMs, 1.05, row.portMs);
        for (const bool rfc2217 : {true, false}) {
            if (rate == 9600)
                break;
            const auto network = measureNetwork(rate, rfc2217, runs, latencyMs);
            if (!network) {
                failed = true;
                continue;
            }
            networkRows.push_back({rate, rfc2217 ? "rfc2217 read" : "socket read", network->first,
                                   rows->at(0).medianMs});
            networkRows.push_back({rate, rfc2217 ? "rfc2217 write" : "socket write",
                                   network->second, rows->at(1).medianMs});
        }
        const auto windowMs = measureWindowRead(rate, runs, latencyMs);
        if (!windowMs) {
            failed = true;
            continue;
        }
        print(rate, "window read", *windowMs, limitMs(false, rate, latencyMs), 1.10, std::nullopt);
    }

    std::printf("\nThrough ser2net on loopback, against the same operation on the local "
                "pseudo-terminal\n\n");
    std::printf("%8s  %-13s  %9s  %8s  %6s  %s\n", "bit/s", "operation", "median ms", "pty ms",
                "ratio", "target");
    for (const NetworkRow& row : networkRows) {
        const double ratio = row.ms / row.localMs;
        std::printf("%8d  %-13s  %9.1f  %8.1f  %6.3f  <= 1.15 %s\n", row.rate, row.operation,
                    row.ms, row.localMs, ratio, ratio <= 1.15 ? "met" : "MISSED");
    }

    // One wait for an answer that never comes, to the end of the time-out.
    SimulatorProcess silent;
    const auto device =
        silent.start({QStringLiteral("--no-answer"), QStringLiteral("all")}, "qdm-link-bench");
    if (!device)
        return 1;
    Link link(*device, 57600);
    const double cpuBefore = cpuMs();
    QElapsedTimer clock;
    clock.start();
    const LinkResult entered = link.transfer.enterConfigurationMode();
    const double wallMs = clock.nsecsElapsed() / 1e6;
    const double cpuUsedMs = cpuMs() - cpuBefore;
    (void)link.port.close();
    const double share = 100.0 * cpuUsedMs / wallMs;
    std::printf("\nWaiting for an answer that never comes (%s after %.0f ms): CPU %.1f ms, "
                "%.2f %% of the wait (target <= 2 %%: %s)\n",
                entered.failure == LinkResult::Failure::NoAnswer ? "timed out" : "unexpected end",
                wallMs, cpuUsedMs, share, share <= 2.0 ? "met" : "MISSED");

    // A search of a port where nothing answers, across the ten rates: what every empty port
    // costs scan, --all and Locate Radio.
    RadioProbe probe;
    const QList<int> rates = RadioProbe::rateOrder();
    std::vector<double> searchMs;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        const RadioProbe::Outcome outcome = probe.run({{1, *device, *device}}, rates);
        searchMs.push_back(clock.nsecsElapsed() / 1e6);
        if (!outcome.radios.isEmpty())
            failed = true;
    }
    const double emptyMs = median(searchMs);
    std::printf("Searching a port without a radio at %lld rates: median %.0f ms "
                "(target about 2000 ms, <= 2200: %s)\n",
                static_cast<long long>(rates.size()), emptyMs, emptyMs <= 2200 ? "met" : "MISSED");
    return failed ? 1 : 0;
}
