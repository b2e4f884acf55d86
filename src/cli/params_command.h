#pragma once

#include <QCoreApplication>

#include "cli/subcommand.h"

// qdm-cli params: every parameter with its name, caption, range and meaning, as a Markdown
// table (the README's parameter table is this output) or as JSON.
class ParamsCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(ParamsCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("params"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;

    // The Markdown table.
    [[nodiscard]] static QString table();
};
