#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The Help button: "See your instruction manual.", and the manual itself. Where the manual is
// installed the box offers to open it in the desktop's browser; where it is not, the box says
// where to read it.
class HelpMessage
{
    Q_DECLARE_TR_FUNCTIONS(HelpMessage)

public:
    // Hands a file to the desktop; false when nothing could show it.
    using Opener = std::function<bool(const QUrl&)>;

    // The running program's manual, opened with QDesktopServices.
    static void show(QWidget* parent);
    // manualPath is the installed manual, or empty when there is none.
    static void show(QWidget* parent, const QString& manualPath, const Opener& open);
};
