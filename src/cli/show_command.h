#pragma once

#include <QCoreApplication>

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
};
