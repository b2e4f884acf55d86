#pragma once

#include <QCoreApplication>

#include "cli/subcommand.h"

// qdm-cli read --port P [-o FILE.ee]: the window's Read Radio, into a parameter file.
class ReadCommand : public Subcommand
{
    Q_DECLARE_TR_FUNCTIONS(ReadCommand)

public:
    [[nodiscard]] QString name() const override { return QStringLiteral("read"); }
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] QString synopsis() const override;
    [[nodiscard]] QString description() const override;
    void configure(QCommandLineParser& parser) const override;
    [[nodiscard]] ExitCode run(const Context& context) override;

private:
    // Several radios at once, each into FOLDER/MAC.ee, with a report line for each.
    [[nodiscard]] ExitCode readSeveral(const Context& context,
                                       const QList<PortOptions::Target>& targets,
                                       const QString& folder, bool json);
};
