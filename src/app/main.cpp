#include <QApplication>
#include <QTimer>

#include "gui/window/main_window.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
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
