#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

// What the user sees while a radio command runs: a status line and a progress bar in the
// window's status bar, and a busy cursor over the program. Both go away the moment the
// command ends, whatever its outcome, so a failed command leaves the window usable at once.
class RadioProgress : public QObject
{
    Q_OBJECT

public:
    explicit RadioProgress(QStatusBar& bar, QObject* parent = nullptr);
    ~RadioProgress() override;

    // A command of the given number of steps starts.
    void begin(int steps);
    // One step is done; the line tells what.
    void advance(const QString& text);
    // The status line changes without a step being done (what is under way now).
    void say(const QString& text);
    // The command has ended. Safe to call when nothing runs.
    void end();
    // Takes the busy cursor away while the user reads a message in the middle of a command.
    void pauseCursor();
    void resumeCursor();

    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    QLabel* m_status;
    QProgressBar* m_bar;
    bool m_running = false;
    bool m_cursorShown = false;
};
