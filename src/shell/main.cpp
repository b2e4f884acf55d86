/*
 * Shows the main window and runs Qt's event loop until it quits.
 */
#include <QApplication>

#include "shell/main_window.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
