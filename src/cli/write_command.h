#pragma once

#include <QCoreApplication>

#include "cli/subcommand.h"

// qdm-cli write --port P FILE.ee: the window's Load File followed by Write Radio.
class WriteCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(WriteCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("write"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;
};
