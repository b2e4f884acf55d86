#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

#include "link/radio_probe.h"

class CommandLock;
class QCheckBox;
class QComboBox;
class QPushButton;
class QStatusBar;
class RadioProgress;
class SerialLink;

// Locate Radio: searches every port of the port list at every PC rate for a radio (RadioProbe)
// while the command lock is held, the status bar tells which port and rate are being tried
// and a Cancel button ("FindCancel", there only while the search runs) stops it.
//
// One radio found: its port and rate are selected in the PC settings, which store them as
// usual, and the user is told where it is, with its MAC address and firmware in the details.
// Several: the user picks one from a list. None: the user is told which ports and rates were
// tried.
class RadioFinder : public QObject
{
    Q_OBJECT

public:
    // Shows the list of radios found and returns the index of the one the user picked;
    // nothing when the choice was cancelled. Tests put their own in place of the dialog.
    using Chooser = std::function<std::optional<int>(QWidget* parent, const QStringList& items)>;

    // What the search works on, and nothing more of the window: the PC settings it reads and
    // selects (the panel stores a selection as the user's own), the lock, the window's port,
    // the status bar for the progress and the Cancel button, and the messages' parent.
    struct Parts
    {
        CommandLock& lock;
        SerialLink& link;
        QComboBox& ports;  // Settings_Port_Box2
        QComboBox& rates;  // Settings_Baud_Box2
        QCheckBox& parity; // Check1
        QStatusBar& statusBar;
        QWidget* messageParent;
    };

    RadioFinder(Parts parts, QPushButton& button, QObject* parent);
    ~RadioFinder() override;

    void find();
    void cancel() { m_probe.cancel(); }

    static Chooser setChooser(Chooser chooser);

private:
    [[nodiscard]] QList<RadioProbe::Port> ports() const;
    void select(const RadioProbe::Found& found);

    Parts m_parts;
    QPushButton& m_button;
    RadioProgress* m_progress;
    RadioProbe m_probe;
};
