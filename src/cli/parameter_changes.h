#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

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

    [[nodiscard]] bool changesRole() const { return m_roleIndex.has_value(); }

private:
    struct Rate
    {
        QString text;
        int divisor = 0;
        int minimumTimeout = 0;
    };

    [[nodiscard]] std::optional<QString> take(const QString& name, const QString& value, int xtal);

    std::optional<QString> m_rfChannel;
    std::optional<int> m_roleIndex;
    std::optional<QString> m_systemId;
    std::optional<std::array<QString, 6>> m_destAddr;
    std::optional<std::array<QString, 7>> m_key;
    std::optional<Rate> m_rate;
    std::optional<QString> m_interfaceTimeout;
    std::optional<QString> m_txRetries;
    std::optional<QString> m_broadcastAttempts;
    std::optional<bool> m_modemMode;
    std::optional<bool> m_parity;
    std::optional<bool> m_fullDuplex;
    std::optional<bool> m_rtsEnable;
    std::optional<bool> m_encryption;
    std::optional<bool> m_znMode;
    std::optional<QString> m_nodeNumber;
};
