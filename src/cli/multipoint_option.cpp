/*
 * Defines --multipoint and reads it back. When the option is absent, the stored choice is
 * returned. "yes" or "no", trimmed and in any letter case, gives true or false, and any other
 * value fills `error` and gives nothing.
 */
#include "cli/multipoint_option.h"

#include <QCommandLineParser>

QCommandLineOption MultipointOption::option()
{
    return {QStringLiteral("multipoint"),
            tr("yes: a point-to-multipoint system, no: point-to-point. Default: the window's "
               "stored choice (Multi_Build)."),
            QStringLiteral("yes|no")};
}

std::optional<bool> MultipointOption::read(const QCommandLineParser& parser, bool stored,
                                           QString* error)
{
    if (!parser.isSet(QStringLiteral("multipoint")))
        return stored;
    const QString value = parser.value(QStringLiteral("multipoint")).trimmed();
    if (value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return false;
    *error = tr("--multipoint takes yes or no, not \"%1\".").arg(value);
    return std::nullopt;
}
