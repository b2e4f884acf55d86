#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PortDirectory;
class QComboBox;
class QWidget;

// The PC port list: always sixteen entries, entry i standing for port number i + 1. Entries
// of ports the system knows show the port's descriptive name, the others "COM<n>". Only the
// text changes; the position of an entry is what selects the port.
class PortList
{
public:
    static constexpr int EntryCount = 16;

    // The port number a descriptive name carries as "(COM<n>)": the first "(COM" (exactly in
    // this case) and the first ")" after it. Nothing when the marker is missing or the number
    // is not a decimal number from 1 to 16.
    [[nodiscard]] static std::optional<int> portNumber(const QString& name);

    // The sixteen entry texts for the names in the order the system delivered them; a later
    // name with the same number replaces an earlier one.
    [[nodiscard]] static QStringList entryTexts(const QStringList& names);

    // The descriptive names of the serial ports this machine knows, or nothing when the
    // system's device catalogue cannot be opened. Windows names its ports in the registry;
    // elsewhere the link's port directory numbers them, the same directory that opens them.
    [[nodiscard]] static std::optional<QStringList> systemPortNames(bool ntFamily,
                                                                    const PortDirectory& directory);

    // Fills the list box once at start-up. Without a catalogue the list keeps its sixteen
    // default texts and the user is told why.
    static void fill(QComboBox& box, const std::optional<QStringList>& names, QWidget* parent);

    // The list keeps the width it is given whatever the names: a name longer than the box
    // ends in an ellipsis there, and shows whole in the drop-down.
    static void elideNames(QComboBox& box);

    // Calls `refresh` each time the list drops down, however it was opened, just before the
    // user sees it, so an adapter plugged in after start-up is there.
    static void refreshOnOpen(QComboBox& box, std::function<void()> refresh);
};
