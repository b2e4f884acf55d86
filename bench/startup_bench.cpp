// Start-up benchmark: the time from starting a process to the main window being shown, and
// the peak memory of that process, over repeated headless runs.
//
//   qdm-startup-bench [runs]        (default 20 runs)
//
// Each run starts this program again in child mode, which does what the utility's main()
// does (QApplication, MainWindow, show) and reports once the window is exposed. The parent
// measures from just before it starts the child until that report arrives, so the figure
// includes exec, dynamic loading and Qt's platform start-up.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/window/main_window.h"

namespace {

int runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("shown %ld\n", usage.ru_maxrss); // kilobytes
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runParent(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;

    // A settings store of its own, so the runs neither read nor change the user's settings.
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> times;
    std::vector<double> memory;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QByteArray line;
        while (!line.contains('\n') && child.waitForReadyRead(10000))
            line += child.readAllStandardOutput();
        const double ms = clock.nsecsElapsed() / 1e6;
        child.waitForFinished(10000);
        if (!line.startsWith("shown ")) {
            std::fprintf(stderr, "run %d: the window was not shown\n", i + 1);
            return 1;
        }
        times.push_back(ms);
        memory.push_back(line.mid(6).trimmed().toDouble() / 1024.0);
    }

    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    std::printf("start-up to window shown, %d runs (%s platform)\n", runs,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    std::printf("  median %.1f ms   min %.1f ms   max %.1f ms   (target 250 ms)\n", median(times),
                *fastest, *slowest);
    std::printf("  peak memory median %.1f MB   max %.1f MB   (target 80 MB)\n", median(memory),
                *std::max_element(memory.begin(), memory.end()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    return runParent(argc, argv);
}
