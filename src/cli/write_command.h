#pragma once

#include <QCoreApplication>

#include <optional>

#include "cli/radio_session.h"
#include "cli/subcommand.h"
#include "core/image/form_values.h"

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

private:
    // The window's message for the first value outside its field's range.
    [[nodiscard]] static std::optional<QString> firstViolation(const FormValues& values, int xtal);
    // Lays `values` over the radio's image, as the window's encoder does.
    [[nodiscard]] static std::optional<RadioSession::Refusal>
    encode(const FormValues& values, ParameterImage& image, Console& console);
};
