/*
 * Reads a batch manifest in one pass. The first non-blank line becomes the header of parameter
 * names, and each later line becomes a Row: the shared file image with that row's values laid over
 * it through ParameterChanges. Any refusal stops the load with the row number in `error`. Once
 * every row is built, the ports are compared so that no two rows use one device.
 */
#include "cli/manifest.h"

#include <QFile>

#include "cli/parameter_changes.h"
#include "cli/parameter_table.h"

// A quote opens a quoted stretch in which commas are kept and a doubled quote gives one quote. For
// example, a,"1,2" gives a and 1,2, and "x""y" gives x"y. Each cell is trimmed as a whole, so
// spaces inside quotes at a cell's edge are lost too.
std::optional<QStringList> Manifest::splitLine(const QString& line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                cell += c;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                cell += line.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (quoted)
        return std::nullopt;
    cells.append(cell.trimmed());
    return cells;
}

std::optional<QList<Manifest::Row>> Manifest::load(const QString& path, const DecodedImage& file,
                                                   const PortOptions::Target& line,
                                                   const QMap<int, QString>& namedPorts, int xtal,
                                                   QString* error)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        *error = tr("%1: %2").arg(path, input.errorString());
        return std::nullopt;
    }
    QByteArray text = input.readAll();
    // Lines ended by CR alone (an old Mac's text files) would run together into one row.
    if (text.contains('\r') && !text.contains('\n')) {
        *error =
            tr("%1: its line ends are CR alone; save it with LF or CR LF line ends.").arg(path);
        return std::nullopt;
    }
    // CR LF becomes LF so that one split handles both line ends; a CR left at a line's end is
    // removed by the trim of each line.
    text.replace("\r\n", "\n");
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    const auto refuse = [&](int number, const QString& why) {
        *error = tr("%1 row %2: %3").arg(path).arg(number).arg(why);
        return std::nullopt;
    };

    QStringList names;
    QList<Row> rows;
    for (int index = 0; index < lines.size(); ++index) {
        // Numbering counts every line, blank ones included, so a row's number is its line in the
        // file.
        const int number = index + 1;
        const QString text = lines.at(index).trimmed();
        if (text.isEmpty())
            continue;
        const auto cells = splitLine(text);
        if (!cells)
            return refuse(number, tr("a quote is not closed."));

        // The first non-blank line is the header. "port" is put back in front once the names pass,
        // so a cell's index is also its column in names.
        if (names.isEmpty()) {
            if (cells->constFirst() != QLatin1String("port"))
                return refuse(number, tr("the header starts with \"port\", then the names of "
                                         "the parameters: port,system_id,..."));
            names = cells->mid(1);
            for (const QString& name : std::as_const(names)) {
                const ParameterTable::Row* row = ParameterTable::find(name);
                if (!row || !row->settable)
                    return refuse(number, tr("%1 is not a parameter that can be set; these can: "
                                             "%2.")
                                              .arg(name, ParameterTable::settableNames().join(
                                                             QStringLiteral(", "))));
                if (names.count(name) > 1)
                    return refuse(number, tr("%1 is given twice.").arg(name));
            }
            names.prepend(QStringLiteral("port"));
            continue;
        }

        if (cells->size() != names.size())
            return refuse(number,
                          tr("%1 values for %2 columns.").arg(cells->size()).arg(names.size()));
        QString why;
        const auto target = PortOptions::on(cells->constFirst(), line, &why);
        if (!target)
            return refuse(number, why);
        // Each row starts from the file's image, and empty cells are skipped, so they keep the
        // file's value; a row holding only a port writes the file unchanged.
        Row row{number, *target, file, {}, {}};
        QStringList assignments;
        for (qsizetype column = 1; column < cells->size(); ++column) {
            if (cells->at(column).isEmpty())
                continue;
            row.names.append(names.at(column));
            assignments.append(names.at(column) + QLatin1Char('=') + cells->at(column));
        }
        if (!assignments.isEmpty()) {
            const auto changes = ParameterChanges::parse(assignments, xtal, &why);
            if (!changes)
                return refuse(number, why);
            // What depends on the file (a node number with its ZN mode, a time-out and its
            // rate) is known now too.
            if (const auto refused = changes->applyTo(row.image, xtal, &row.notes))
                return refuse(number, *refused);
        }
        rows.append(row);
    }
    if (rows.isEmpty()) {
        *error = tr("%1: no radio; a header row and one row per radio are needed.").arg(path);
        return std::nullopt;
    }

    QStringList ports;
    for (const Row& row : std::as_const(rows))
        ports.append(row.target.port);
    // The refusal goes to the later row of the pair and names the earlier row as the one already
    // holding the device.
    if (const auto repeat = PortOptions::firstSharedDevice(ports, namedPorts))
        return refuse(rows.at(repeat->second).number, tr("%1 is the device of row %2 already.")
                                                          .arg(ports.at(repeat->second))
                                                          .arg(rows.at(repeat->first).number));
    return rows;
}
