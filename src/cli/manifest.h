#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "cli/port_options.h"
#include "core/image/decoded_image.h"

// write --manifest FILE.csv: the radios of a batch and each one's own values. A header row
// "port,<parameter>,..." with the names set takes, then one row per radio: its port and its
// values, laid over the parameter file written to every radio. An empty cell keeps the
// file's value; a value holding commas (key) is quoted: "18,52,86,120,154,188,222".
//
// Every row is checked, ranges and the values that depend on the file included, before any
// port is opened; a refusal names the row, counting the header as row 1.
class Manifest
{
    Q_DECLARE_TR_FUNCTIONS(Manifest)

public:
    struct Row
    {
        int number = 0;             // in the file, the header being row 1
        PortOptions::Target target; // the row's port on the command line's line settings
        DecodedImage image;         // the file's parameters with the row's values laid over
        QStringList names;          // the parameters the row gives values for
        QStringList notes;          // adjustments made on the way (a time-out raised)
    };

    // Nothing, and `error` saying which row and why, when the manifest cannot be used.
    [[nodiscard]] static std::optional<QList<Row>>
    load(const QString& path, const DecodedImage& file, const PortOptions::Target& line,
         const QMap<int, QString>& namedPorts, int xtal, QString* error);

    // One line of comma-separated values, double quotes around a value that holds commas
    // ("" for a quote within). Nothing when a quote is left open.
    [[nodiscard]] static std::optional<QStringList> splitLine(const QString& line);
};
