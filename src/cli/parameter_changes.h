#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/image/parameter_catalogue.h"

struct DecodedImage;

// The NAME=VALUE changes of qdm-cli set, checked as the window's fields check them: the same
// ranges and the same messages, the interface baud rate through the same divisor arithmetic.
//
// Checking happens in two rounds. parse() refuses everything the command line alone can
// tell, before any port is opened. applyTo() then puts the changes over the radio's decoded
// image and refuses what depends on the radio: a time-out below the minimum for the radio's
// rate, a node number while its ZN mode stays off.
class ParameterChanges
{
    Q_DECLARE_TR_FUNCTIONS(ParameterChanges)

public:
    // Nothing, and `error` in the window's words where it has them, when a change is refused.
    [[nodiscard]] static std::optional<ParameterChanges> parse(const QStringList& assignments,
                                                               int xtal, QString* error);

    // Changes `image.form` in place. Nothing when all went in, else why not (the image is then
    // of no use). `notes` collects adjustments made on the way (a time-out raised).
    [[nodiscard]] std::optional<QString> applyTo(DecodedImage& image, int xtal,
                                                 QStringList* notes) const;

    [[nodiscard]] bool changesRole() const;

private:
    struct Rate
    {
        QString text;
        int divisor = 0;
        int minimumTimeout = 0;
    };
    struct Change
    {
        const ParameterCatalogue::Row* parameter = nullptr;
        QStringList parts; // the form's parts, normalised
    };

    [[nodiscard]] std::optional<QString> take(const ParameterCatalogue::Row& parameter,
                                              const QString& value, int xtal);
    [[nodiscard]] const Change* change(const char* name) const;

    QList<Change> m_changes;
    std::optional<Rate> m_rate;
};
