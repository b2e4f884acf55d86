#pragma once

#include <QCoreApplication>

#include "cli/subcommand.h"

// qdm-cli scan [--port P]... [--baud RATE]... [--json]: looks for radios on the ports at the
// rates, as the window's Locate Radio does, and lists the ones that answer.
class ScanCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(ScanCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("scan"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;
};
