// Start-up benchmark: the time from starting a process to the main window being shown, and
// the peak memory of that process, over repeated headless runs; and the same for the main
// window's form alone, the floor that the window's own start-up is held against.
//
//   qdm-startup-bench [runs]        (default 20 runs of each)
//
// Each run starts this program again in child mode, which does what the utility's main()
// does (QApplication, MainWindow, show) and reports once the window is exposed. The parent
// measures from just before it starts the child until that report arrives, so the figure
// includes exec, dynamic loading and Qt's platform start-up. The form alone is the window's
// .ui set up on a plain QMainWindow, with nothing behind it; the two kinds of run take turns,
// so that a change in the machine's load falls on both.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/window/main_window.h" // and with it the form of its .ui

namespace {

bool reportShown(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return false;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("shown %ld\n", usage.ru_maxrss); // kilobytes
    std::fflush(stdout);
    return true;
}

int runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    return reportShown(window) ? 0 : 1;
}

int runFormChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    return reportShown(window) ? 0 : 1;
}

struct Figures
{
    std::vector<double> times;  // ms
    std::vector<double> memory; // MB
};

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

    const auto runOnce = [&env](const QString& mode, Figures& figures) {
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QByteArray line;
        while (!line.contains('\n') && child.waitForReadyRead(10000))
            line += child.readAllStandardOutput();
        const double ms = clock.nsecsElapsed() / 1e6;
        child.waitForFinished(10000);
        if (!line.startsWith("shown "))
            return false;
        figures.times.push_back(ms);
        figures.memory.push_back(line.mid(6).trimmed().toDouble() / 1024.0);
        return true;
    };

    // One run of each before measuring: the first start of a program pays for loading its
    // libraries from the disk, and the settings store is written once.
    Figures warmUp;
    if (!runOnce(QStringLiteral("--child"), warmUp) ||
        !runOnce(QStringLiteral("--child-form"), warmUp)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    Figures window;
    Figures form;
    for (int i = 0; i < runs; ++i) {
        if (!runOnce(QStringLiteral("--child"), window) ||
            !runOnce(QStringLiteral("--child-form"), form)) {
            std::fprintf(stderr, "run %d: the window was not shown\n", i + 1);
            return 1;
        }
    }

    std::printf("start-up to window shown, %d runs each (%s platform)\n", runs,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    const auto print = [](const char* what, const Figures& f) {
        const auto [fastest, slowest] = std::minmax_element(f.times.begin(), f.times.end());
        std::printf("  %-12s median %.1f ms   min %.1f ms   max %.1f ms   peak memory median "
                    "%.1f MB\n",
                    what, median(f.times), *fastest, *slowest, median(f.memory));
    };
    print("window", window);
    print("form alone", form);
    const double ratio = median(window.times) / median(form.times);
    const double extra = median(window.memory) - median(form.memory);
    std::printf("  window against its form alone: %.2f x in time (target 1.10 x), %+.1f MB of "
                "peak memory (target 1.5 MB)\n",
                ratio, extra);
    std::printf("  window: target 250 ms, 80 MB\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--child-form")
        return runFormChild(argc, argv);
    return runParent(argc, argv);
}
