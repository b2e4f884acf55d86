#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class ControlKeyTracker;
class QLabel;
class QLineEdit;

// The MAC boxes are for the rare case of giving a radio new MAC bytes, so they stay hidden
// until the MAC label is clicked with Control held. The next Control-click hides them again
// and empties them, so that nothing typed there reaches the radio by accident.
class MacEditToggle : public QObject
{
    Q_OBJECT

public:
    MacEditToggle(const ControlKeyTracker& keys, QLabel* label, std::array<QLineEdit*, 3> boxes,
                  QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();

    const ControlKeyTracker& m_keys;
    std::array<QPointer<QLineEdit>, 3> m_boxes;
};
