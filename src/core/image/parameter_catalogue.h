#pragma once

#include <QAnyStringView>
#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/image/decoded_image.h"
#include "core/image/form_values.h"
#include "core/rules/field_rule.h"

// Every parameter of the radio, one row each: its name on the command line and in JSON, its
// caption in the window, where it lives in the image, the rule of its boxes, how its value is
// shown and parsed, and whether it tells one radio from another rather than configuring it.
//
// Everything that walks the parameters walks this table: the decoder and the encoder, the
// range check before a write, the change list, the pending-change marks, the field editors,
// and qdm-cli's show, set, diff, scan, manifest and reports. Adding a parameter, or changing a
// range, is one row.
class ParameterCatalogue
{
    Q_DECLARE_TR_FUNCTIONS(ParameterCatalogue)

public:
    // How a value reads, is parsed and goes into the image.
    enum class Format
    {
        Number,      // one decimal box, one byte
        NodeNumber,  // a decimal box written only in ZN mode, as the number its text begins with
        Divisor,     // the interface baud divisor: its low eight bits
        Rate,        // the interface baud-rate list's entry
        Role,        // "server", "client" or "none"
        OnOff,       // a check box: one bit, or a mode byte (227 on, 255 off)
        HexBytes,    // bytes in two hexadecimal digits, "AA:BB:..."
        DecimalList, // bytes 0 to 255, "1,2,..."
        Text,        // the firmware version's characters
        MacAddress,  // the six bytes of the MAC address, "00:50:C2:..."; the form's entry boxes
        Delivery,    // how the radio delivers over the air, from the role and the option bits
    };

    // The bits of one image address that a parameter stands for.
    struct Bits
    {
        int address = 0;
        int mask = 0xFF;
    };

    struct Row
    {
        const char* name = "";    // qdm-cli's name and the JSON key: "rf_channel"
        const char* caption = ""; // the window's caption without access key and colon
        const char* meaning = ""; // what it is, for `qdm-cli params`
        Format format = Format::Number;
        QList<Bits> bits = {}; // where it lives in the image
        // The rule of its boxes; nothing for a parameter not typed into a box.
        std::optional<FieldRule> rule = std::nullopt;
        // Its place among the boxes in the window's tab order; -1 without a box.
        int tabOrder = -1;
        // What the encoder says of a box that gives no byte ("%1" the box, from 1).
        const char* problem = "";
        bool settable = false;
        // What Show Defaults puts into the form, in the words of text(); nothing where the
        // default comes from elsewhere (the key from the settings, the divisor and time-out
        // from the rate) or the form has no control to set.
        const char* factoryDefault = nullptr;
        // Tells this radio from others (MAC address, node number, firmware) rather than
        // configuring it.
        bool identifiesRadio = false;
        // Its value on the form, one text per control (one per byte box), in the words of
        // text(); nothing for a parameter the form does not hold.
        QStringList (*formParts)(const FormValues&) = nullptr;
        void (*putParts)(FormValues&, const QStringList&) = nullptr;

        // The value as every output shows it: "30", "server", "on", "00:50:C2:1A:2B:3C".
        [[nodiscard]] QString text(const DecodedImage& image) const;
        // The same value in JSON: numbers as numbers, on/off as true/false, the key as an
        // array of numbers.
        [[nodiscard]] QJsonValue json(const DecodedImage& image) const;
        // What it takes: "16..47", "on or off", ...
        [[nodiscard]] QString range() const;
        [[nodiscard]] QString captionText() const;
        // How many boxes or controls it has on the form.
        [[nodiscard]] int partCount() const;

        // A value given on the command line as the form's parts (normalised as its boxes
        // would), or nothing and `error` in the words of its box. The interface baud rate,
        // which depends on the radio's crystal, is not parsed here.
        [[nodiscard]] std::optional<QStringList> parse(const QString& value, QString* error) const;
    };

    // In the order show lists them.
    [[nodiscard]] static const QList<Row>& rows();
    [[nodiscard]] static const Row* find(QAnyStringView name);
    [[nodiscard]] static const Row& at(QAnyStringView name); // a name the program itself uses
    // The names set takes, for messages and help.
    [[nodiscard]] static QStringList settableNames();

    // Every parameter as one JSON object.
    [[nodiscard]] static QJsonObject json(const DecodedImage& image);

    // The texts of an on/off value.
    [[nodiscard]] static QString onOff(bool on);
};
