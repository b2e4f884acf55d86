#pragma once

#include <QCoreApplication>

#include <optional>

#include "cli/radio_report.h"
#include "cli/subcommand.h"

// qdm-cli show (FILE.ee | --port P) [--json]: every parameter the window shows.
class ShowCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(ShowCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("show"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;

private:
    // One image as a table or JSON object; exit status 1 for a role the window cannot show.
    [[nodiscard]] static ExitCode show(Console& console, const std::optional<DecodedImage>& decoded,
                                       bool json);
    // One radio of several: its report line and its table, or one JSON line with both.
    [[nodiscard]] static bool showOne(Console& console, const RadioReport& report, bool json);
};
