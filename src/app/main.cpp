#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/command_line.h"
#include "gui/window/main_window.h"

int main(int argc, char* argv[])
{
    // Help and version are printed (and the program ends) without a display, so that they
    // work in a terminal without a desktop and in packaging scripts.
    if (CommandLine::onlyAsksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(QDM_VERSION));
        QCommandLineParser parser;
        CommandLine::describe(parser);
        parser.process(app);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QDM_VERSION));
    QCommandLineParser parser;
    CommandLine::describe(parser);
    // QApplication has taken its own options away; anything else left is refused here.
    parser.process(app);

    MainWindow window;
    window.show();
    // Without a window manager (a bare X server, a kiosk session) the window may never be
    // activated, yet the PC settings must be applied once before the first radio command.
    QTimer::singleShot(0, &window, [&window] {
        if (!window.state().settingsReady)
            window.activate();
    });
    return app.exec();
}
