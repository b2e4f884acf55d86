#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "core/image/decoded_image.h"

// Every parameter the window shows, by the name the command line uses for it: show prints
// them, diff compares them, set changes the settable ones, and the names are the JSON keys.
// The values come from the window's own decoding (ImageDecoder), written the way set takes
// them back: "on"/"off", "server"/"client", bytes as "AA:BB:…", the key as "1,2,…".
class ParameterTable
{
public:
    enum class Parameter
    {
        RfChannel,
        Role,
        SystemId,
        DestinationAddress,
        Key,
        InterfaceBaudRate,
        InterfaceBaudDivisor,
        InterfaceTimeout,
        TxRetries,
        BroadcastAttempts,
        ModemMode,
        Parity,
        FullDuplex,
        RtsEnable,
        DataEncryption,
        ZnMode,
        NodeNumber,
        FirmwareVersion,
        MacAddress,
        RfDelivery,
    };

    struct Row
    {
        Parameter parameter;
        const char* name; // snake_case, the JSON key
        bool settable;
    };

    // In the order the window shows them.
    [[nodiscard]] static const QList<Row>& rows();
    [[nodiscard]] static const Row* find(const QString& name);
    // The names set takes, for messages and help.
    [[nodiscard]] static QStringList settableNames();

    [[nodiscard]] static QString text(Parameter parameter, const DecodedImage& image);
    [[nodiscard]] static QJsonValue json(Parameter parameter, const DecodedImage& image);

    // Every parameter as one JSON object.
    [[nodiscard]] static QJsonObject json(const DecodedImage& image);
    // Every parameter as "name  value" lines, the values lined up.
    [[nodiscard]] static QString table(const DecodedImage& image);

    struct Difference
    {
        QString name;
        QString a;
        QString b;
    };
    [[nodiscard]] static QList<Difference> differences(const DecodedImage& a,
                                                       const DecodedImage& b);
};
