// qdm-screenshot: the README's picture of the main window. Starts qdm-radio-sim, points a
// settings store of its own at it, opens the window, runs Read Radio as a user would, and
// saves the window as PNG once "Read successful." appears. Meant for the offscreen
// platform (scripts/screenshot), so it needs no display.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "core/protocol/read_messages.h"
#include "core/settings/app_settings.h"
#include "gui/window/dark_palette.h"
#include "gui/window/main_window.h"
#include "gui/form/messages.h"

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "qdm-screenshot: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Saves a picture of the main window after a read from qdm-radio-sim."));
    parser.addHelpOption();
    const QCommandLineOption simulator(QStringLiteral("simulator"),
                                       QStringLiteral("The qdm-radio-sim program."),
                                       QStringLiteral("PROGRAM"));
    const QCommandLineOption eeprom(QStringLiteral("eeprom"),
                                    QStringLiteral("The \".ee\" file the simulated radio holds."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Where to save the PNG."),
                                    QStringLiteral("FILE.png"));
    const QCommandLineOption dark(QStringLiteral("dark"),
                                  QStringLiteral("Use a dark palette, as a dark desktop does."));
    parser.addOptions({simulator, eeprom, output, dark});
    parser.process(app);
    if (!parser.isSet(simulator) || !parser.isSet(output))
        return fail(QStringLiteral("--simulator and --output are needed"));

    // The same style for both pictures, so that only the palette differs.
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (parser.isSet(dark))
        QApplication::setPalette(DarkPalette::make());

    // The window's PC side stands at its default 57600 bit/s; the radio is told to listen
    // there whatever rate its image holds, so the picture is the same for every image.
    QStringList simArguments{QStringLiteral("--rate"), QStringLiteral("57600")};
    if (parser.isSet(eeprom))
        simArguments << QStringLiteral("--eeprom") << parser.value(eeprom);
    QProcess sim;
    sim.start(parser.value(simulator), simArguments);
    if (!sim.waitForStarted() || !sim.waitForReadyRead(10000))
        return fail(QStringLiteral("the simulator did not start"));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    // A settings store of our own, in which COM1 is the simulated radio.
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                        AppSettings::executableBaseName());
        store.setValue(QStringLiteral("Ports/COM1"), device);
        store.setValue(QStringLiteral("Settings/Port"), 0);
    }

    QString lastMessage;
    Messages::setPresenter([&](QMessageBox& box) {
        lastMessage = box.text();
        QTimer::singleShot(0, &app, [&] { app.exit(0); });
        return QMessageBox::Ok;
    });
    MainWindow window;
    window.show();
    window.activate();
    QTimer::singleShot(0, window.ui().Button_Read, &QPushButton::click);
    QTimer::singleShot(20000, &app, [&] { app.exit(1); });
    if (app.exec() != 0 || lastMessage != ReadMessages::succeeded())
        return fail(QStringLiteral("Read Radio did not succeed: %1").arg(lastMessage));

    const QString path = parser.value(output);
    if (!window.grab().save(path, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(path));
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}
