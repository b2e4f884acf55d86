/*
 * Implements the params subcommand, which prints every catalogue parameter either as a Markdown
 * table or, with --json, as a JSON array. Both outputs walk ParameterCatalogue::rows() in the same
 * order and draw on the same row fields: the name, the caption text, the range and the translated
 * meaning. The command takes no positional arguments, and it reports success only when the console
 * accepted the whole output.
 */
#include "cli/params_command.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/console.h"
#include "core/image/parameter_catalogue.h"

QString ParamsCommand::summary() const
{
    return tr("List every parameter: name, caption, range and meaning.");
}

QString ParamsCommand::synopsis() const
{
    return tr("[--json]");
}

QString ParamsCommand::description() const
{
    return tr("Lists the parameters that show shows, in its order, as a Markdown table: the\n"
              "name that show, set, diff, scan and the manifest use (and the JSON key), the\n"
              "window's caption, what set takes (\"read only\" for what it cannot set) and\n"
              "what the parameter is. \"identifies the radio\" marks the values that tell one\n"
              "radio from another (MAC address, node number, firmware) rather than configure\n"
              "it. With --json, an array of objects.");
}

void ParamsCommand::configure(QCommandLineParser& parser) const
{
    parser.addOption({QStringLiteral("json"), tr("A JSON array instead of the table.")});
}

// The header and separator rows come first, and each row puts the name in backticks so Markdown
// shows it as code. The identifying mark is appended to the translated meaning, so the table has
// no column of its own for it.
QString ParamsCommand::table()
{
    QString out =
        tr("| Name | Caption | Takes | Meaning |\n") + QStringLiteral("|---|---|---|---|\n");
    for (const ParameterCatalogue::Row& row : ParameterCatalogue::rows()) {
        QString meaning = ParameterCatalogue::tr(row.meaning);
        if (row.identifiesRadio)
            meaning += tr("; identifies the radio");
        out += QStringLiteral("| `%1` | %2 | %3 | %4 |\n")
                   .arg(QLatin1String(row.name), row.captionText(), row.range(), meaning);
    }
    return out;
}

ExitCode ParamsCommand::run(const Context& context)
{
    Console& console = context.console;
    // Any positional argument is a usage error naming only the first one given, and nothing is
    // printed.
    if (!context.parser.positionalArguments().isEmpty())
        return usageError(console, tr("unexpected argument \"%1\".")
                                       .arg(context.parser.positionalArguments().constFirst()));
    if (!context.parser.isSet(QStringLiteral("json")))
        return console.out(table()) ? ExitCode::Success : ExitCode::Failure;

    // Unlike the table, the JSON keeps settable and identifies_radio as booleans of their own
    // rather than folding them into the text.
    QJsonArray array;
    for (const ParameterCatalogue::Row& row : ParameterCatalogue::rows())
        array.append(QJsonObject{{QStringLiteral("name"), QLatin1String(row.name)},
                                 {QStringLiteral("caption"), row.captionText()},
                                 {QStringLiteral("takes"), row.range()},
                                 {QStringLiteral("meaning"), ParameterCatalogue::tr(row.meaning)},
                                 {QStringLiteral("settable"), row.settable},
                                 {QStringLiteral("identifies_radio"), row.identifiesRadio}});
    return console.outBytes(QJsonDocument(array).toJson()) ? ExitCode::Success : ExitCode::Failure;
}
