// Provisioning benchmark: qdm-cli write of one golden file to N simulated radios at once, as a
// production line's rack of USB adapters would take it.
//
//   qdm-provision-bench [--runs N] [--latency MS]      (default 5 runs, latency 0 ms)
//
// For N = 1, 4 and 16 it starts N qdm-radio-sim at 57600 bit/s, each on its own
// pseudo-terminal, runs `qdm-cli write --port ... --no-backup golden.ee` against all of them
// and prints the median wall time of the run, its ratio to the one-radio run, and the CPU
// time (user + system) qdm-cli used per radio. The radios' conversations wait on their lines
// and are independent of each other, so the target is 16 radios within 1.3 x one radio's time.
//
// Then the same behind ser2net on the loopback address (one ser2net per radio, as one device
// server per cabinet), qdm-cli reaching each radio as rfc2217://127.0.0.1:<port>: 1 and 16
// radios, the same target against one radio over the network.
//
// It prints and is not a test.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "simulator_process.h"
#include "support/ser2net_fixture.h"

namespace {

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Figures
{
    double wallMs = 0;
    double cpuMsPerRadio = 0;
};

// One qdm-cli write to every device; nothing when it did not succeed. The simulators still
// run, so only qdm-cli's own CPU time is counted when it has been waited for.
std::optional<Figures> provision(const QStringList& devices, const QProcessEnvironment& env)
{
    QStringList arguments{QStringLiteral("write"), QStringLiteral("--no-backup"),
                          QStringLiteral("--multipoint"), QStringLiteral("no")};
    for (const QString& device : devices)
        arguments << QStringLiteral("--port") << device;
    arguments << QStringLiteral(QDM_GOLDEN_FILE);

    QProcess cli;
    cli.setProcessEnvironment(env);
    const double cpuBefore = childCpuMs();
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(QDM_CLI), arguments);
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit ||
        cli.exitCode() != 0) {
        std::fprintf(stderr, "qdm-provision-bench: qdm-cli failed:\n%s\n",
                     cli.readAllStandardError().constData());
        return std::nullopt;
    }
    Figures figures;
    figures.wallMs = double(clock.nsecsElapsed()) / 1e6;
    figures.cpuMsPerRadio = (childCpuMs() - cpuBefore) / double(devices.size());
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per batch size (default 5)."),
                      QStringLiteral("N"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("latency"),
                      QStringLiteral("The simulated radios' turnaround (default 0 ms)."),
                      QStringLiteral("MS"), QStringLiteral("0")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int latency = std::max(0, parser.value(QStringLiteral("latency")).toInt());

    // qdm-cli with settings and a data folder of its own, never the user's.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    std::printf("qdm-cli write of one golden file at 57600 bit/s, latency %d ms, median of %d "
                "runs\n\n",
                latency, runs);
    std::printf("%7s  %10s  %12s  %16s\n", "radios", "wall ms", "ratio to 1", "CPU ms / radio");
    const auto batches = {std::make_pair(false, 1), std::make_pair(false, 4),
                          std::make_pair(false, 16), std::make_pair(true, 1),
                          std::make_pair(true, 16)};
    double oneRadioMs = 0;
    for (const auto& [network, count] : batches) {
        if (network && count == 1)
            std::printf("\nBehind ser2net, as rfc2217://127.0.0.1:<port>\n");
        std::vector<std::unique_ptr<SimulatorProcess>> simulators;
        std::vector<std::unique_ptr<Ser2netFixture>> servers;
        QStringList devices;
        for (int i = 0; i < count; ++i) {
            simulators.push_back(std::make_unique<SimulatorProcess>());
            const auto device =
                simulators.back()->start({QStringLiteral("--rate"), QStringLiteral("57600"),
                                          QStringLiteral("--latency"), QString::number(latency)},
                                         "qdm-provision-bench");
            if (!device)
                return 1;
            if (!network) {
                devices.append(*device);
                continue;
            }
            servers.push_back(std::make_unique<Ser2netFixture>());
            if (!servers.back()->start(*device)) {
                std::fprintf(stderr, "qdm-provision-bench: %s\n",
                             qPrintable(servers.back()->failure()));
                return 1;
            }
            devices.append(servers.back()->rfc2217Url());
        }
        std::vector<double> walls;
        std::vector<double> cpus;
        for (int run = 0; run < runs; ++run) {
            const auto figures = provision(devices, env);
            if (!figures)
                return 1;
            walls.push_back(figures->wallMs);
            cpus.push_back(figures->cpuMsPerRadio);
        }
        const double wall = median(walls);
        if (count == 1)
            oneRadioMs = wall;
        std::printf("%7d  %10.1f  %12.2f  %16.1f\n", count, wall, wall / oneRadioMs, median(cpus));
    }
    std::printf("\nTarget: 16 radios within 1.3 x the time of one.\n");
    return 0;
}
