// Link benchmark: how close Read Radio's and Write Radio's transfers come to the time the
// bytes need on the line, and how much CPU the program burns while it waits for an answer.
//
//   qdm-link-bench [--runs N] [--latency MS]      (default 7 runs, 2 ms latency)
//
// Each rate runs the link's read-image and write-image operations (configuration mode
// included) against qdm-radio-sim on a pseudo-terminal. The simulator sends its answers at
// the line rate the port was opened with and waits its latency before each answer, so the
// wire-time limit is
//     (bytes of commands and answers) x 10 bits / rate  +  exchanges x latency.
// A pseudo-terminal carries the program's commands without pacing, so a ratio a little below
// 1 is possible.
//
// "port ms" is the median time to open and close the port alone, which every transfer
// includes; the last column leaves it out.
//
// The wait figure is one exchange the simulator never answers: wall time until the 3 s
// time-out, and the CPU time (user + system, getrusage) the process used meanwhile.
//
// No windows and no message boxes; it prints and is not a test.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/image/parameter_image.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "core/protocol/radio_protocol.h"
#include "link/serial_link.h"

namespace {

constexpr int TimeoutMs = CommandExchange::DefaultTimeoutMs;
constexpr int BitsPerCharacter = 10; // start, eight data bits, stop; no parity

// qdm-radio-sim on a pseudo-terminal, for as long as this lives.
class Simulator
{
public:
    Simulator() = default;
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    ~Simulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The device path, or nothing when the simulator did not come up.
    std::optional<QString> start(const QStringList& arguments)
    {
        m_process.setProgram(QStringLiteral(QDM_RADIO_SIM));
        m_process.setArguments(arguments);
        m_process.start();
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) {
                std::fprintf(stderr, "qdm-link-bench: qdm-radio-sim did not start: %s\n",
                             qPrintable(m_process.errorString()));
                return std::nullopt;
            }
        }
        return QString::fromLocal8Bit(m_process.readLine().trimmed());
    }

private:
    QProcess m_process;
};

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

// What one whole transfer puts on the line: enter, four blocks, leave.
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

struct Row
{
    int rate;
    const char* operation;
    double medianMs;
    double limitMs;
    double portMs; // opening and closing the port, which every transfer includes
};

// Median times of read and write at one rate; nothing when a transfer failed.
std::optional<std::vector<Row>> measureRate(int rate, int runs, int latencyMs)
{
    Simulator sim;
    const auto device = sim.start({QStringLiteral("--latency"), QString::number(latencyMs)});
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

    const auto limit = [&](bool write) {
        const Traffic t = transferTraffic(write);
        return t.bytes * double(BitsPerCharacter) * 1000.0 / rate + t.exchanges * latencyMs;
    };
    return std::vector<Row>{{rate, "read", median(reads), limit(false), portMs},
                            {rate, "write", median(writes), limit(true), portMs}};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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
    std::printf("%8s  %-5s  %9s  %8s  %6s  %-14s  %9s  %s\n", "bit/s", "op", "median ms",
                "limit ms", "ratio", "target", "port ms", "ratio without port");
    bool failed = false;
    for (const int rate : {9600, 57600, 115200}) {
        const auto rows = measureRate(rate, runs, latencyMs);
        if (!rows) {
            failed = true;
            continue;
        }
        for (const Row& row : *rows) {
            const double ratio = row.medianMs / row.limitMs;
            const char* target = "-";
            if (row.rate != 115200)
                target = ratio <= 1.15 ? "<= 1.15 met" : "<= 1.15 MISSED";
            std::printf("%8d  %-5s  %9.1f  %8.1f  %6.3f  %-14s  %9.1f  %.3f\n", row.rate,
                        row.operation, row.medianMs, row.limitMs, ratio, target, row.portMs,
                        (row.medianMs - row.portMs) / row.limitMs);
        }
    }

    // One wait for an answer that never comes, to the end of the time-out.
    Simulator silent;
    const auto device = silent.start({QStringLiteral("--no-answer"), QStringLiteral("all")});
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
    return failed ? 1 : 0;
}
