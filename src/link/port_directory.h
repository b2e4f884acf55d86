#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one place where a port number (1 for "COM1") becomes a device of the system.
//
// On Windows the system names its ports itself: number n is "COM<n>".
// Elsewhere the numbers are handed out here:
//   - section "Ports" of the settings store may name a device for a number
//     (COM1=/dev/ttyUSB0); such a name always wins;
//   - every other serial port the system knows gets the lowest free number, the ports taken
//     in order of their device paths (ttyUSB2 before ttyUSB10), so the same hardware gets the
//     same numbers from one start to the next.
// The window's port list has sixteen entries, and its directory (Reach::PortList) numbers
// from 1 to 16 only, leaving further ports out. qdm-cli looks for radios on every port
// (Reach::EveryPort): the same numbers 1 to 16, and the rest beyond them.
//
// The directory is a snapshot, taken at start-up and refreshed whenever the user opens the
// port list; the port list and the link use the same one, so what the user picks is what gets
// opened. A refresh keeps every port's number for the whole run: a new port gets the lowest
// free number, and a port that went away keeps its entry, marked absent, until the next start.
class PortDirectory
{
public:
    static constexpr int PortCount = 16; // the window's port list

    enum class Reach
    {
        PortList,  // numbers 1 to 16, as the window lists them
        EveryPort, // every port, numbered on past 16
    };

    enum class Naming
    {
        ComNames,   // the system's own "COM<n>" names (Windows)
        Discovered, // numbers handed out here (Linux, macOS)
    };

    // A serial port as the system reports it.
    struct KnownPort
    {
        QString device;      // system location: "/dev/ttyUSB0", or "COM3" on Windows
        QString description; // "FT232R USB UART"; may be empty
    };

    struct Entry
    {
        int number = 0;
        QString device;
        QString description;
        bool absent = false; // known earlier in this run, gone now
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    PortDirectory() = default;

    // Numbers the known ports. `named` are the user's COM<n> = device names. `canonical`
    // turns a device path into the one the system lists (following symbolic links), so a
    // named link to a known port does not number that port twice; by default paths are taken
    // as they are.
    [[nodiscard]] static PortDirectory
    build(const QList<KnownPort>& known, const QMap<int, QString>& named, Naming naming,
          const std::function<QString(const QString&)>& canonical = {},
          Reach reach = Reach::PortList);

    // The directory for this system: its serial ports as Qt knows them, plus `named`.
    [[nodiscard]] static PortDirectory discover(const QMap<int, QString>& named,
                                                Reach reach = Reach::PortList);

    // A directory of one port: `device` as number `number`, whatever the number.
    [[nodiscard]] static PortDirectory single(int number, const QString& device);

    // This directory brought up to date with the ports known now (see the class comment):
    // numbers stay, newcomers take the lowest free ones, vanished ports are marked absent.
    // With the system's own COM names the system's numbers are taken as they are.
    [[nodiscard]] PortDirectory
    refreshed(const QList<KnownPort>& known, const QMap<int, QString>& named,
              const std::function<QString(const QString&)>& canonical = {}) const;
    // refreshed() with this system's serial ports.
    [[nodiscard]] PortDirectory rediscovered(const QMap<int, QString>& named) const;

    [[nodiscard]] static Naming nativeNaming();

    // The device for port number n, if any.
    [[nodiscard]] std::optional<QString> device(int number) const;

    // The numbered ports in number order, absent ones included.
    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }

    // Names for the port list, one per numbered port, each carrying its "(COM<n>)" marker:
    // "FT232R USB UART - /dev/ttyUSB0 (COM2)", or "/dev/ttyS0 (COM1)" without a description;
    // an absent port's name ends in " (absent)".
    [[nodiscard]] QStringList descriptiveNames() const;
    [[nodiscard]] static QString descriptiveName(const Entry& entry, Naming naming);

private:
    [[nodiscard]] bool inReach(int number) const
    {
        return number >= 1 && (m_reach == Reach::EveryPort || number <= PortCount);
    }

    QList<Entry> m_entries;
    Naming m_naming = Naming::Discovered;
    Reach m_reach = Reach::PortList;
};
