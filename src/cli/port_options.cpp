#include "cli/port_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/rules/rate_math.h"

QString PortOptions::rateList()
{
    return RateMath::standardRates().join(QStringLiteral(", "));
}

QList<QCommandLineOption> PortOptions::options()
{
    return {
        {QStringLiteral("port"),
         tr("The radio's port: a device (/dev/ttyUSB0) or COM<n> as numbered in the window's "
            "port list, [Ports] of the settings file included."),
         QStringLiteral("P")},
        // The PC's port speaks at one of the same ten rates the radio's interface offers.
        {QStringLiteral("baud"),
         tr("The PC port's baud rate: %1 (default %2).").arg(rateList()).arg(DefaultBaud),
         QStringLiteral("RATE"), QString::number(DefaultBaud)},
        {QStringLiteral("mark-parity"), tr("Mark parity on the PC port (default none).")},
        {QStringLiteral("trace"),
         tr("Print every exchange with the radio to standard error: time, bytes sent, bytes "
            "received, outcome.")},
    };
}

std::optional<PortOptions::Target> PortOptions::read(const QCommandLineParser& parser,
                                                     QString* error)
{
    if (!parser.isSet(QStringLiteral("port")))
        return std::nullopt;

    Target target;
    target.port = parser.value(QStringLiteral("port")).trimmed();
    if (target.port.isEmpty()) {
        *error = tr("--port needs a device or COM<n>.");
        return std::nullopt;
    }
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto match = com.match(target.port); match.hasMatch()) {
        bool ok = false;
        const int number = match.captured(1).toInt(&ok, 10);
        if (!ok || number < 1 || number > PortDirectory::PortCount) {
            *error = tr("--port %1: the port list runs from COM1 to COM%2.")
                         .arg(target.port)
                         .arg(PortDirectory::PortCount);
            return std::nullopt;
        }
        target.comNumber = number;
    }

    const QString baud = parser.value(QStringLiteral("baud")).trimmed();
    if (!RateMath::standardRates().contains(baud)) {
        *error = tr("--baud %1: the rate must be one of %2.").arg(baud, rateList());
        return std::nullopt;
    }
    target.settings.baudRate = baud.toInt();
    target.settings.parity =
        parser.isSet(QStringLiteral("mark-parity")) ? QLatin1Char('M') : QLatin1Char('N');
    target.settings.dataBits = 8;
    target.settings.stopBits = 1.0f;
    target.trace = parser.isSet(QStringLiteral("trace"));
    return target;
}

PortOptions::Route PortOptions::resolve(const Target& target, const QMap<int, QString>& named)
{
    PortDirectory system = PortDirectory::discover(named);
    if (target.comNumber)
        return {system, *target.comNumber};

    // A device named by its path is opened as given. Under the number the window lists it
    // with, if it does, so that messages name the port as the window would.
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
    const QString wanted = canonical(target.port);
    for (const PortDirectory::Entry& entry : system.entries()) {
        if (entry.device == target.port || canonical(entry.device) == wanted)
            return {PortDirectory::build({}, {{entry.number, target.port}},
                                         PortDirectory::Naming::Discovered),
                    entry.number};
    }
    int number = 1;
    while (number < PortDirectory::PortCount && system.device(number))
        ++number;
    return {PortDirectory::build({}, {{number, target.port}}, PortDirectory::Naming::Discovered),
            number};
}
