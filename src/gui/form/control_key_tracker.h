#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the Control key is down, as the main window sees it before the focused control
// does. Control going down sets the flag; any key coming up clears it, also while Control is
// still held, so Control with another key in between does not count as Control held.
//
// It watches every key event of the application (installed on qApp) and keeps those aimed at
// the one window it serves.
class ControlKeyTracker : public QObject
{
    Q_OBJECT

public:
    explicit ControlKeyTracker(QWidget* window, QObject* parent = nullptr);
    ~ControlKeyTracker() override;

    [[nodiscard]] bool isControlDown() const { return m_controlDown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    bool m_controlDown = false;
};
