#include "cli/parameter_table.h"

#include <QJsonArray>

#include "core/image/image_text.h"

namespace {

using Parameter = ParameterTable::Parameter;

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString roleText(const DecodedImage& image)
{
    if (!image.roleValid)
        return QStringLiteral("invalid (%1)").arg(image.role);
    switch (image.form.roleIndex) {
    case 0:
        return QStringLiteral("server");
    case 1:
        return QStringLiteral("client");
    default:
        return QStringLiteral("none");
    }
}

QString deliveryText(const std::optional<DeliveryRule::Delivery>& delivery)
{
    if (!delivery)
        return QStringLiteral("none");
    switch (*delivery) {
    case DeliveryRule::Delivery::Broadcast:
        return QStringLiteral("broadcast");
    case DeliveryRule::Delivery::Addressed:
        return QStringLiteral("addressed");
    case DeliveryRule::Delivery::NotConfigured:
        break;
    }
    return QStringLiteral("not_configured");
}

QString macText(const QByteArray& mac)
{
    QStringList bytes;
    for (const char byte : mac)
        bytes.append(ImageText::hexByte(static_cast<quint8>(byte)));
    return bytes.join(QLatin1Char(':'));
}

template <std::size_t N> QStringList list(const std::array<QString, N>& texts)
{
    return QStringList(texts.begin(), texts.end());
}

// The decimal field behind a numeric parameter; nothing for the others.
const QString* decimalField(Parameter parameter, const FormValues& f)
{
    switch (parameter) {
    case Parameter::RfChannel:
        return &f.rfChannel;
    case Parameter::SystemId:
        return &f.systemId;
    case Parameter::InterfaceBaudDivisor:
        return &f.divisor;
    case Parameter::InterfaceTimeout:
        return &f.interfaceTimeout;
    case Parameter::TxRetries:
        return &f.txRetries;
    case Parameter::BroadcastAttempts:
        return &f.broadcastAttempts;
    case Parameter::NodeNumber:
        return &f.nodeNumber;
    default:
        return nullptr;
    }
}

// The option behind an on/off parameter; nothing for the others.
std::optional<bool> option(Parameter parameter, const FormValues& f)
{
    switch (parameter) {
    case Parameter::ModemMode:
        return f.modemMode;
    case Parameter::Parity:
        return f.parityEnable;
    case Parameter::FullDuplex:
        return f.fullDuplex;
    case Parameter::RtsEnable:
        return f.rtsEnabled;
    case Parameter::DataEncryption:
        return f.encryption;
    case Parameter::ZnMode:
        return f.znMode;
    default:
        return std::nullopt;
    }
}

} // namespace

const QList<ParameterTable::Row>& ParameterTable::rows()
{
    static const QList<Row> rows{
        {Parameter::RfChannel, "rf_channel", true},
        {Parameter::Role, "role", true},
        {Parameter::SystemId, "system_id", true},
        {Parameter::DestinationAddress, "destination_address", true},
        {Parameter::Key, "key", true},
        {Parameter::InterfaceBaudRate, "interface_baud_rate", true},
        {Parameter::InterfaceBaudDivisor, "interface_baud_divisor", false},
        {Parameter::InterfaceTimeout, "interface_timeout", true},
        {Parameter::TxRetries, "tx_retries", true},
        {Parameter::BroadcastAttempts, "broadcast_attempts", true},
        {Parameter::ModemMode, "modem_mode", true},
        {Parameter::Parity, "parity", true},
        {Parameter::FullDuplex, "full_duplex", true},
        {Parameter::RtsEnable, "rts_enable", true},
        {Parameter::DataEncryption, "data_encryption", true},
        {Parameter::ZnMode, "zn_mode", true},
        {Parameter::NodeNumber, "node_number", true},
        {Parameter::FirmwareVersion, "firmware_version", false},
        {Parameter::MacAddress, "mac_address", false},
        {Parameter::RfDelivery, "rf_delivery", false},
    };
    return rows;
}

const ParameterTable::Row* ParameterTable::find(const QString& name)
{
    for (const Row& row : rows()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

QStringList ParameterTable::settableNames()
{
    QStringList names;
    for (const Row& row : rows()) {
        if (row.settable)
            names.append(QLatin1String(row.name));
    }
    return names;
}

QString ParameterTable::text(Parameter parameter, const DecodedImage& image)
{
    const FormValues& f = image.form;
    if (const QString* field = decimalField(parameter, f))
        return *field;
    if (const auto on = option(parameter, f))
        return onOff(*on);
    switch (parameter) {
    case Parameter::Role:
        return roleText(image);
    case Parameter::DestinationAddress:
        return list(f.destAddr).join(QLatin1Char(':'));
    case Parameter::Key:
        return list(f.key).join(QLatin1Char(','));
    case Parameter::InterfaceBaudRate:
        // The extra entry's leading blank is the list's layout, not part of the rate.
        return f.rateText.trimmed();
    case Parameter::FirmwareVersion:
        return image.firmware;
    case Parameter::MacAddress:
        return macText(image.mac);
    case Parameter::RfDelivery:
        return deliveryText(image.delivery);
    default:
        return {};
    }
}

QJsonValue ParameterTable::json(Parameter parameter, const DecodedImage& image)
{
    const FormValues& f = image.form;
    if (const QString* field = decimalField(parameter, f))
        return field->toInt();
    if (const auto on = option(parameter, f))
        return *on;
    if (parameter == Parameter::Key) {
        QJsonArray key;
        for (const QString& byte : f.key)
            key.append(byte.toInt());
        return key;
    }
    return text(parameter, image);
}

QJsonObject ParameterTable::json(const DecodedImage& image)
{
    QJsonObject object;
    for (const Row& row : rows())
        object.insert(QLatin1String(row.name), json(row.parameter, image));
    return object;
}

QString ParameterTable::table(const DecodedImage& image)
{
    qsizetype width = 0;
    for (const Row& row : rows())
        width = std::max(width, static_cast<qsizetype>(qstrlen(row.name)));
    QString out;
    for (const Row& row : rows()) {
        out += QString::fromLatin1(row.name).leftJustified(width + 2) + text(row.parameter, image) +
               QLatin1Char('\n');
    }
    return out;
}

QList<ParameterTable::Difference> ParameterTable::differences(const DecodedImage& a,
                                                              const DecodedImage& b)
{
    QList<Difference> found;
    for (const Row& row : rows()) {
        const QString left = text(row.parameter, a);
        const QString right = text(row.parameter, b);
        if (left != right)
            found.append({QLatin1String(row.name), left, right});
    }
    return found;
}
