#pragma once

#include <QCoreApplication>

#include "cli/subcommand.h"

// qdm-cli diff A B: the parameters that differ between two images.
class DiffCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(DiffCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("diff"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;
};
