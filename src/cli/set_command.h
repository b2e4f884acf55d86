#pragma once

#include <QCoreApplication>

#include "cli/subcommand.h"

// qdm-cli set --port P NAME=VALUE...: change parameters on the radio, checked as the
// window's fields check them.
class SetCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(SetCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("set"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;
};
