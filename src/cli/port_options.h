#pragma once

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "core/protocol/port_settings.h"
#include "link/device_path.h"
#include "link/port_directory.h"
#include "link/radio_probe.h"

class Console;
class QCommandLineParser;

// --port, --baud, --mark-parity and --trace: which port the radio is on and how the PC's side of
// the line is set. A port is a device path or COM<n>; COM<n> means what it means in the window's
// port list, the user's section [Ports] included.
class PortOptions
{
    Q_DECLARE_TR_FUNCTIONS(PortOptions)

public:
    static constexpr int DefaultBaud = 57600;

    // The radio as the command line names it.
    struct Target
    {
        QString port;                 // as given, blanks and all: "COM3" or "/dev/ttyUSB0"
        std::optional<int> comNumber; // set for COM<n>
        PortSettings settings;        // line settings; the port number is chosen by resolve()
        bool trace = false;           // every exchange to standard error
    };

    // Where the link finds the port: the directory it looks the number up in, and the number.
    struct Route
    {
        PortDirectory directory;
        int number = 1;
    };

    [[nodiscard]] static QList<QCommandLineOption> options();
    // The options' values. Without --port: nothing and no error. A refused value: nothing
    // and `error` saying why. `named` are the user's [Ports], to tell what COM<n> is.
    [[nodiscard]] static std::optional<Target>
    read(const QCommandLineParser& parser, const QMap<int, QString>& named, QString* error);
    // Every --port given (none: an empty list), each checked as read() checks one, and
    // refused when two are one device.
    [[nodiscard]] static std::optional<QList<Target>>
    readAll(const QCommandLineParser& parser, const QMap<int, QString>& named, QString* error);
    // --all: every radio that scan finds at the PC's baud rate and parity, on every serial
    // port the system knows and every port of [Ports], COM17 and beyond included. A port
    // whose search could not start is taken as well. The console is told how many ports were
    // searched. Nothing, with `error` naming the ports tried, when none answers; also when
    // SIGINT, SIGTERM or SIGHUP came during the search, `interrupted` then set.
    [[nodiscard]] static QCommandLineOption allOption();
    [[nodiscard]] static std::optional<QList<Target>>
    everyRadio(const QCommandLineParser& parser, const QMap<int, QString>& named,
               Console& console, QString* error, bool* interrupted = nullptr);
    // The ports scan and --all search when no --port is given: every port of `system`, the
    // directory of every serial port the system knows and every port of [Ports] (discovered
    // with PortDirectory::Reach::EveryPort), each named "COM<n> (device)".
    [[nodiscard]] static QList<RadioProbe::Port> searchedPorts(const PortDirectory& system);
    // Why a list of ports cannot be used together: two of them (by any name, COM<n>
    // included) are one device, which the two conversations would share. Nothing when each
    // is a device of its own.
    [[nodiscard]] static std::optional<QString> sameDeviceTwice(const QStringList& ports,
                                                                const QMap<int, QString>& named);
    // The first two of `ports` that are one device: their positions and the device. Each
    // port is looked up once.
    [[nodiscard]] static std::optional<DevicePath::Repeat>
    firstSharedDevice(const QStringList& ports, const QMap<int, QString>& named);
    // COM<n> through the system's ports and the user's named ports, numbered as the window
    // numbers them and on past COM16; a device path as it is, under its number when it has one.
    [[nodiscard]] static Route resolve(const Target& target, const QMap<int, QString>& named);
    // The same within `system`, the ports discovered once for a batch of radios.
    [[nodiscard]] static Route resolve(const Target& target, const PortDirectory& system);

    // Why a port name cannot be used as given (bytes that are not UTF-8); nothing when it can.
    [[nodiscard]] static std::optional<QString> refusedName(const QString& port);
    // The device a port name that is no COM<n> stands for: a relative path is a path from
    // the current folder; a device server's line stays as given.
    [[nodiscard]] static QString devicePath(const QString& port);

    // "1200, 2400, …, 115200" for messages and help.
    [[nodiscard]] static QString rateList();

    // --baud, --mark-parity and --trace: the PC's side of the line, without a port.
    [[nodiscard]] static std::optional<Target> lineOf(const QCommandLineParser& parser,
                                                      QString* error);
    // `line` on `port` ("COM3", "/dev/ttyUSB0"), checked as --port is.
    [[nodiscard]] static std::optional<Target> on(const QString& port, Target line, QString* error);
};
