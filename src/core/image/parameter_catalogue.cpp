/*
 * Builds the static table of the radio's parameters, along with the functions that move each row's
 * value. Each row pairs image addresses and masks with two plain function pointers, formParts and
 * putParts, which copy its value between FormValues and a list of texts, one per form control.
 * text(), json() and parse() then work only on those lists, so one row serves the form, the JSON
 * output and the command line. Command-line values pass through boxValue, which applies the
 * FieldRule the form's boxes use, so a value set there is normalised as if it had been typed into
 * the box.
 */
#include "core/image/parameter_catalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/rules/rate_math.h"

namespace {

using namespace ImageLayout;
using Format = ParameterCatalogue::Format;
using Bits = ParameterCatalogue::Bits;
using Row = ParameterCatalogue::Row;

// Reads a single-text field through a member pointer. Each text row instantiates this with its own
// FormValues member, which gives a list of exactly one part.
template <QString FormValues::*Field> QStringList textOf(const FormValues& f)
{
    return {f.*Field};
}

// Takes the first part only. An empty list leaves the field empty, because QStringList::value
// returns an empty string past the end.
template <QString FormValues::*Field> void putText(FormValues& f, const QStringList& parts)
{
    f.*Field = parts.value(0);
}

// Gives a check box's state in the catalogue's own on/off words, so text() yields "on" or "off"
// with no further mapping.
template <bool FormValues::*Flag> QStringList flagOf(const FormValues& f)
{
    return {ParameterCatalogue::onOff(f.*Flag)};
}

// Only the exact text "on" sets the flag; anything else, including an empty list, clears it.
// parse() has already mapped any case of on or off to these exact words.
template <bool FormValues::*Flag> void putFlag(FormValues& f, const QStringList& parts)
{
    f.*Flag = parts.value(0) == ParameterCatalogue::onOff(true);
}

// Gives one part per byte box, in box order. The count comes from the container's size, so
// partCount() can get it from a default FormValues.
template <auto Field> QStringList bytesOf(const FormValues& f)
{
    const auto& boxes = f.*Field;
    return QStringList(boxes.begin(), boxes.end());
}

// Missing parts empty their boxes and parts beyond the last box are dropped, so a short list never
// reads past its end.
template <auto Field> void putBytes(FormValues& f, const QStringList& parts)
{
    auto& boxes = f.*Field;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes.at(i) = parts.value(qsizetype(i));
}

// The position in this list is the role index: 0 is server and 1 is client. range() and parse()
// use the same order.
const QStringList& roleNames()
{
    static const QStringList names{QStringLiteral("server"), QStringLiteral("client")};
    return names;
}

// An index outside the list, such as -1, reads as "none" through value()'s fallback.
QStringList roleOf(const FormValues& f)
{
    return {roleNames().value(f.roleIndex, QStringLiteral("none"))};
}

// An unknown name, "none" included, gets indexOf's -1, which roleOf reads back as "none". The
// match is exact, so parse() hands over the list's own spelling.
void putRole(FormValues& f, const QStringList& parts)
{
    f.roleIndex = int(roleNames().indexOf(parts.value(0)));
}

QStringList rateOf(const FormValues& f)
{
    // The extra entry's leading blank is the list's layout, not part of the rate.
    return {f.rateText.trimmed()};
}

// Stores the text as given; rateOf trims it on the way out, so " 1476.923" reads back as
// "1476.923".
void putRate(FormValues& f, const QStringList& parts)
{
    f.rateText = parts.value(0);
}

// The MAC entry boxes: a box holds a new value for its byte only while it is shown and filled.
QStringList macEntriesOf(const FormValues& f)
{
    // A hidden or empty box still gives a part, an empty one, so every box keeps its place in the
    // list. Filled boxes are upper-cased, so "0a" gives "0A".
    QStringList parts;
    for (const FormValues::MacEntry& entry : f.mac)
        parts.append(entry.shown && !entry.text.isEmpty() ? entry.text.toUpper() : QString());
    return parts;
}

// Every box becomes shown, even one given an empty part. macEntriesOf reads an empty shown box
// back as empty, so the round trip keeps the value.
void putMacEntries(FormValues& f, const QStringList& parts)
{
    for (std::size_t k = 0; k < f.mac.size(); ++k)
        f.mac.at(k) = {parts.value(qsizetype(k)), true};
}

// Gives one whole-byte Bits per address from start onward: run(208, 7) yields 208 to 214, each
// with mask 0xFF.
QList<Bits> run(int start, int length)
{
    QList<Bits> bits;
    for (int a = start; a < start + length; ++a)
        bits.append(Bits{a});
    return bits;
}

// No value reads as "none". NotConfigured, and any value the switch does not name, fall out of the
// switch to "not_configured".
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

FieldRule channelRule()
{
    // The box takes 16 to 47, a narrower range than the byte it fills allows.
    FieldRule rule = FieldRule::number(
        16, 47,
        QT_TRANSLATE_NOOP("FieldEditor",
                          "Channel Number has a minimum value of 16 and a maximum value of 47."));
    // Two digits, as the box's own length allows; the filter keeps to that also while the
    // box is widened to show a radio's out-of-range channel whole.
    rule.keyLimit = 2;
    return rule;
}

FieldRule timeoutRule()
{
    FieldRule rule = FieldRule::number(
        0, 255,
        QT_TRANSLATE_NOOP("FieldEditor", "Interface Timeout must be set between %1 and 255."));
    // Marks this rule for range(), which then names the rate's minimum instead of this rule's 0.
    rule.minimumIsTimeout = true;
    return rule;
}

FieldRule keyRule()
{
    FieldRule rule = FieldRule::number(
        0, 255, QT_TRANSLATE_NOOP("FieldEditor", "DES sections have a maximum value of 255."));
    // This is the only rule built in this file with autoAdvance set; the other rows use
    // FieldRule::number or FieldRule::hexByte unchanged.
    rule.autoAdvance = true;
    return rule;
}

// A value as its box takes it when the focus leaves: normalised, or refused with the box's
// message. An empty value is refused too; the command line has no text to go back to.
std::optional<QString> boxValue(const FieldRule& rule, const QString& text, QString* error)
{
    // Only an Accept verdict passes. Its text, not the input, is returned, so the caller stores
    // the value the way the box would have.
    const FieldRule::LeaveVerdict verdict = rule.checkLeave(text, 0);
    if (text.isEmpty() || verdict.outcome != FieldRule::LeaveVerdict::Outcome::Accept) {
        // The range alone would leave "abc" looking like a number too large; nothing at all
        // gets the range, which says what to give.
        static const QRegularExpression decimal(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
        static const QRegularExpression hexadecimal(QStringLiteral("^\\s*[0-9A-Fa-f]+\\s*$"));
        // Example: "abc" against a decimal rule fails the pattern and gets "is not a number"
        // before the range message, while "300" gets only the range message. Against a hexadecimal
        // rule "abc" matches the pattern and gets the range message alone.
        const bool number =
            text.isEmpty() || (rule.base == FieldRule::Base::Hexadecimal ? hexadecimal : decimal)
                                  .match(text)
                                  .hasMatch();
        *error = number ? rule.messageText(0)
                        : ParameterCatalogue::tr("\"%1\" is not a number. %2")
                              .arg(text, rule.messageText(0));
        return std::nullopt;
    }
    return verdict.text;
}

} // namespace

// The table is built once, on the first call, and kept for the program's life, so find() and at()
// can hand out pointers and references into it. A row's position is its place in show's output;
// tabOrder orders the boxes separately.
const QList<Row>& ParameterCatalogue::rows()
{
    using F = FormValues;
    // Rows without formParts, the firmware version and RF delivery, have a partCount of 0 and are
    // shown from the decoded image's own fields. Rows not marked settable (divisor, firmware, MAC
    // address, delivery) are left out of settableNames().
    static const QList<Row> rows{
        {.name = "rf_channel",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Channel Number"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the RF channel the radio uses"),
         .format = Format::Number,
         .bits = {{RfChannel}},
         .rule = channelRule(),
         .tabOrder = 0,
         .problem =
             QT_TRANSLATE_NOOP("ImageEncoder", "Channel Number must be a number from 0 to 255."),
         .settable = true,
         .factoryDefault = "16",
         .formParts = textOf<&F::rfChannel>,
         .putParts = putText<&F::rfChannel>},
        // The role sets the delivery bits too: a new role accounts for their change.
        {.name = "role",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Client/Server"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the radio's part in its system"),
         .format = Format::Role,
         .bits = {{Role}, {OptionsA, BroadcastBit}, {OptionsB, AddressedBit}},
         .settable = true,
         .factoryDefault = "client",
         .formParts = roleOf,
         .putParts = putRole},
        {.name = "system_id",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "System Identification"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the system the radio belongs to"),
         .format = Format::Number,
         .bits = {{SystemId}},
         .rule = FieldRule::number(0, 255,
                                   QT_TRANSLATE_NOOP("FieldEditor", "System Identification has a "
                                                                    "maximum value of 255.")),
         .tabOrder = 3,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder",
                                      "System Identification must be a number from 0 to 255."),
         .settable = true,
         .factoryDefault = "1",
         .formParts = textOf<&F::systemId>,
         .putParts = putText<&F::systemId>},
        {.name = "destination_address",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Destination Address(hex)"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the radio that data is sent to"),
         .format = Format::HexBytes,
         .bits = run(DestAddrStart, DestAddrLength),
         .rule = FieldRule::hexByte(
             false, QT_TRANSLATE_NOOP("FieldEditor", "Destination Address sections must be set "
                                                     "between 0 and FF.")),
         .tabOrder = 4,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder", "Destination Address section %1 must be "
                                                      "two hexadecimal digits from 00 to FF."),
         .settable = true,
         .factoryDefault = "FF:FF:FF:FF:FF:FF",
         .formParts = bytesOf<&F::destAddr>,
         .putParts = putBytes<&F::destAddr>},
        {.name = "key",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Data Encryption Key"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the data-encryption key"),
         .format = Format::DecimalList,
         .bits = run(KeyStart, KeyLength),
         .rule = keyRule(),
         .tabOrder = 5,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder", "Data Encryption Key section %1 must be a "
                                                      "number from 0 to 255."),
         .settable = true,
         .formParts = bytesOf<&F::key>,
         .putParts = putBytes<&F::key>},
        // The rate is the divisor's: address 66 is told by the divisor, and the bit time at 63
        // gets a line of its own when it changes.
        {.name = "interface_baud_rate",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Interface Baud Rate"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue",
                                      "the rate of the radio's serial interface; setting it sets "
                                      "the divisor and raises the time-out to its minimum"),
         .format = Format::Rate,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder", "Interface Baud Rate must be a number."),
         .settable = true,
         .factoryDefault = "57600",
         .formParts = rateOf,
         .putParts = putRate},
        {.name = "interface_baud_divisor",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Interface Baud Divisor"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue",
                                      "the crystal's divisor behind the interface baud rate"),
         .format = Format::Divisor,
         .bits = {{BaudDivisor}},
         .problem = QT_TRANSLATE_NOOP("ImageEncoder",
                                      "The interface baud rate divisor must be a whole number."),
         .formParts = textOf<&F::divisor>,
         .putParts = putText<&F::divisor>},
        {.name = "interface_timeout",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Interface Timeout"),
         .meaning =
             QT_TRANSLATE_NOOP("ParameterCatalogue", "the interface time-out, in units of 0.5 ms"),
         .format = Format::Number,
         .bits = {{InterfaceTimeout}},
         .rule = timeoutRule(),
         .tabOrder = 7,
         .problem =
             QT_TRANSLATE_NOOP("ImageEncoder", "Interface Timeout must be a number from 0 to 255."),
         .settable = true,
         .formParts = textOf<&F::interfaceTimeout>,
         .putParts = putText<&F::interfaceTimeout>},
        {.name = "tx_retries",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Max Transmit Retries"),
         .meaning =
             QT_TRANSLATE_NOOP("ParameterCatalogue", "how often a packet is sent again at most"),
         .format = Format::Number,
         .bits = {{TxRetries}},
         .rule = FieldRule::number(
             0, 255,
             QT_TRANSLATE_NOOP("FieldEditor", "Transmit Retries has a maximum value of 255.")),
         .tabOrder = 1,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder",
                                      "Max Transmit Retries must be a number from 0 to 255."),
         .settable = true,
         .factoryDefault = "16",
         .formParts = textOf<&F::txRetries>,
         .putParts = putText<&F::txRetries>},
        {.name = "broadcast_attempts",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Broadcast Attempts"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "how often a broadcast is sent"),
         .format = Format::Number,
         .bits = {{BroadcastAttempts}},
         .rule = FieldRule::number(
             0, 255,
             QT_TRANSLATE_NOOP("FieldEditor", "Broadcast Attempts has a maximum value of 255.")),
         .tabOrder = 2,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder",
                                      "Broadcast Attempts must be a number from 0 to 255."),
         .settable = true,
         .factoryDefault = "4",
         .formParts = textOf<&F::broadcastAttempts>,
         .putParts = putText<&F::broadcastAttempts>},
        {.name = "modem_mode",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Modem Mode"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "modem mode"),
         .format = Format::OnOff,
         .bits = {{ModemMode}},
         .settable = true,
         .factoryDefault = "off",
         .formParts = flagOf<&F::modemMode>,
         .putParts = putFlag<&F::modemMode>},
        {.name = "parity",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Parity"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "parity on the radio's interface"),
         .format = Format::OnOff,
         .bits = {{ParityEnable}},
         .settable = true,
         .factoryDefault = "off",
         .formParts = flagOf<&F::parityEnable>,
         .putParts = putFlag<&F::parityEnable>},
        {.name = "full_duplex",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Full Duplex"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "full-duplex operation"),
         .format = Format::OnOff,
         .bits = {{OptionsB, FullDuplexBit}},
         .settable = true,
         .factoryDefault = "on",
         .formParts = flagOf<&F::fullDuplex>,
         .putParts = putFlag<&F::fullDuplex>},
        {.name = "rts_enable",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "RTS Enable"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "RTS handshake on the interface"),
         .format = Format::OnOff,
         .bits = {{OptionsB, RtsEnableBit}},
         .settable = true,
         .factoryDefault = "off",
         .formParts = flagOf<&F::rtsEnabled>,
         .putParts = putFlag<&F::rtsEnabled>},
        {.name = "data_encryption",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Data Encryption"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "encryption of the data sent"),
         .format = Format::OnOff,
         .bits = {{OptionsA, EncryptionBit}},
         .settable = true,
         .factoryDefault = "off",
         .formParts = flagOf<&F::encryption>,
         .putParts = putFlag<&F::encryption>},
        {.name = "zn_mode",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "ZN Mode"),
         .meaning =
             QT_TRANSLATE_NOOP("ParameterCatalogue", "ZN mode, in which the node number counts"),
         .format = Format::OnOff,
         .bits = {{ZnMode}},
         .settable = true,
         .factoryDefault = "off",
         .formParts = flagOf<&F::znMode>,
         .putParts = putFlag<&F::znMode>},
        {.name = "node_number",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Node Number"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue",
                                      "the radio's node, also the last MAC byte; written only "
                                      "with ZN mode on"),
         .format = Format::NodeNumber,
         .bits = {{NodeNumber}},
         .rule = FieldRule::number(
             1, 255, QT_TRANSLATE_NOOP("FieldEditor", "Node Number should be between 1 and 255.")),
         .tabOrder = 6,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder",
                                      "Node Number must begin with a number from 0 to 255."),
         .settable = true,
         .factoryDefault = "1",
         .identifiesRadio = true,
         .formParts = textOf<&F::nodeNumber>,
         .putParts = putText<&F::nodeNumber>},
        {.name = "firmware_version",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "Firmware Version"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the radio's firmware"),
         .format = Format::Text,
         .bits = run(FirmwareStart, FirmwareLength),
         .identifiesRadio = true},
        // The form's three MAC boxes overwrite the last three bytes.
        {.name = "mac_address",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "MAC Address"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue", "the radio's own address"),
         .format = Format::MacAddress,
         .bits = run(MacStart, MacLength),
         .rule = FieldRule::hexByte(
             true, QT_TRANSLATE_NOOP("FieldEditor", "MAC sections must be set between 0 and FF.")),
         .tabOrder = 8,
         .problem = QT_TRANSLATE_NOOP("ImageEncoder", "MAC Address section %1 must be two "
                                                      "hexadecimal digits from 00 to FF."),
         .identifiesRadio = true,
         .formParts = macEntriesOf,
         .putParts = putMacEntries},
        {.name = "rf_delivery",
         .caption = QT_TRANSLATE_NOOP("ParameterCatalogue", "RF Delivery"),
         .meaning = QT_TRANSLATE_NOOP("ParameterCatalogue",
                                      "how the radio delivers over the air, from its role"),
         .format = Format::Delivery,
         .bits = {{OptionsA, BroadcastBit}, {OptionsB, AddressedBit}}},
    };
    return rows;
}

// A linear, case-sensitive search by exact name. An unknown name gives a null pointer, which the
// caller has to check.
const Row* ParameterCatalogue::find(QAnyStringView name)
{
    for (const Row& row : rows()) {
        if (QAnyStringView::compare(name, QLatin1String(row.name)) == 0)
            return &row;
    }
    return nullptr;
}

// An unknown name makes qFatal end the program instead of returning, so callers need no null
// check.
const Row& ParameterCatalogue::at(QAnyStringView name)
{
    const Row* row = find(name);
    if (!row)
        qFatal("the parameter catalogue has no %s", qPrintable(name.toString()));
    return *row;
}

// Keeps row order, so help lists the settable names in the same order as show.
QStringList ParameterCatalogue::settableNames()
{
    QStringList names;
    for (const Row& row : rows()) {
        if (row.settable)
            names.append(QLatin1String(row.name));
    }
    return names;
}

// One key per row, each value taken from Row::json.
QJsonObject ParameterCatalogue::json(const DecodedImage& image)
{
    QJsonObject object;
    for (const Row& row : rows())
        object.insert(QLatin1String(row.name), row.json(image));
    return object;
}

// Every on/off text in the catalogue comes from here, so parse(), putFlag and json() compare
// against the same words.
QString ParameterCatalogue::onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// A role outside the known values shows its raw number, for example "invalid (7)"; a valid role
// breaks out to the shared join. Firmware, MAC address and delivery read the decoded image's own
// fields, and the MAC gives all six bytes rather than the form's entry boxes.
QString Row::text(const DecodedImage& image) const
{
    switch (format) {
    case Format::Role:
        if (!image.roleValid)
            return QStringLiteral("invalid (%1)").arg(image.role);
        break;
    case Format::Text:
        return image.firmware;
    case Format::MacAddress:
        return ImageText::macAddress(image.mac);
    case Format::Delivery:
        return deliveryText(image.delivery);
    case Format::HexBytes:
        return formParts(image.form).join(QLatin1Char(':'));
    case Format::DecimalList:
        return formParts(image.form).join(QLatin1Char(','));
    default:
        break;
    }
    // A single-part row joins to its one text; a role gives "server", "client" or "none".
    return formParts(image.form).join(QString());
}

QJsonValue Row::json(const DecodedImage& image) const
{
    // JSON starts from text(), so the two outputs agree. Number-like formats go through toInt,
    // which gives 0 for text that is not a whole number. Role, hex bytes, firmware, MAC and
    // delivery stay strings.
    const QString shown = text(image);
    switch (format) {
    case Format::Number:
    case Format::NodeNumber:
    case Format::Divisor:
        return shown.toInt();
    case Format::Rate:
        // An extra entry may be a fraction (" 1476.923").
        return shown.toDouble();
    case Format::OnOff:
        return shown == onOff(true);
    case Format::DecimalList: {
        // The key is rebuilt from its form parts: "1,2,3,4,5,6,7" gives [1,2,3,4,5,6,7].
        QJsonArray bytes;
        for (const QString& byte : formParts(image.form))
            bytes.append(byte.toInt());
        return bytes;
    }
    default:
        return shown;
    }
}

int Row::partCount() const
{
    // The count comes from a default FormValues, so it depends only on how many parts formParts
    // returns and never on a value. Rows without formParts count 0.
    return formParts ? int(formParts(FormValues{}).size()) : 0;
}

QString Row::range() const
{
    // Every number and node-number row in rows() has a rule, which is dereferenced here. Example:
    // the channel gives "16..47" and the time-out gives "the rate's minimum..255". Divisor,
    // firmware, MAC and delivery fall to "read only".
    switch (format) {
    case Format::Number:
    case Format::NodeNumber:
        if (rule->minimumIsTimeout)
            return ParameterCatalogue::tr("the rate's minimum..%1").arg(rule->maximum);
        return QStringLiteral("%1..%2").arg(rule->minimum).arg(rule->maximum);
    case Format::Rate:
        return RateMath::standardRates().join(QStringLiteral(", "));
    case Format::Role:
        return ParameterCatalogue::tr("%1 or %2").arg(roleNames().at(0), roleNames().at(1));
    case Format::OnOff:
        return ParameterCatalogue::tr("%1 or %2").arg(onOff(true), onOff(false));
    case Format::HexBytes:
        // The byte count comes from partCount(), so it follows the form's box count.
        return ParameterCatalogue::tr("%1 bytes 00..FF, as AA:BB:... or AABB...").arg(partCount());
    case Format::DecimalList:
        return ParameterCatalogue::tr("%1 bytes 0..255, as 1,2,...").arg(partCount());
    default:
        break;
    }
    return ParameterCatalogue::tr("read only");
}

QString Row::captionText() const
{
    // Translated in the ParameterCatalogue context, the same context the captions are marked with
    // in rows().
    return ParameterCatalogue::tr(caption);
}

std::optional<QStringList> Row::parse(const QString& value, QString* error) const
{
    const QString name = QLatin1String(this->name);
    // Only number, node-number, on/off, role, hex-byte and decimal-list rows are parsed; every
    // other format ends in "cannot be set", whatever the value. The result uses the same words
    // formParts gives, ready for putParts.
    switch (format) {
    case Format::Number:
    case Format::NodeNumber: {
        const auto text = boxValue(*rule, value, error);
        if (!text)
            return std::nullopt;
        return QStringList{*text};
    }
    case Format::OnOff:
        // Any case is accepted, such as "ON" or "Off", but the returned list holds the exact words
        // putFlag compares against.
        if (value.compare(onOff(true), Qt::CaseInsensitive) == 0)
            return QStringList{onOff(true)};
        if (value.compare(onOff(false), Qt::CaseInsensitive) == 0)
            return QStringList{onOff(false)};
        *error = ParameterCatalogue::tr("%1 takes on or off, not \"%2\".").arg(name, value);
        return std::nullopt;
    case Format::Role:
        // Returns the list's own spelling so that putRole's exact indexOf finds it: "SERVER" gives
        // "server".
        for (const QString& role : roleNames()) {
            if (value.compare(role, Qt::CaseInsensitive) == 0)
                return QStringList{role};
        }
        *error = ParameterCatalogue::tr("%1 takes server or client, not \"%2\".").arg(name, value);
        return std::nullopt;
    case Format::HexBytes: {
        // Two hexadecimal digits a byte, run together or between colons.
        static const QRegularExpression plain(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
        QStringList bytes;
        // "0011AABBCCDD" matches and splits into pairs. "00:11:AA:BB:CC:DD" does not match the
        // plain pattern and splits at colons. An odd-length run such as "001" also falls to the
        // colon split and then fails the count.
        if (plain.match(value).hasMatch()) {
            for (int i = 0; i < value.size(); i += 2)
                bytes.append(value.mid(i, 2));
        } else {
            bytes = value.split(QLatin1Char(':'));
        }
        // The count has to equal the form's box count before any byte is checked, so "0011" is
        // refused as a whole.
        if (bytes.size() != partCount()) {
            *error = ParameterCatalogue::tr("%1 takes six bytes: AABBCCDDEEFF or "
                                            "AA:BB:CC:DD:EE:FF, not \"%2\".")
                         .arg(name, value);
            return std::nullopt;
        }
        // Each byte is replaced by the box's normalised text. The first bad byte stops parsing
        // with that box's message.
        for (QString& byte : bytes) {
            const auto text = boxValue(*rule, byte, error);
            if (!text)
                return std::nullopt;
            byte = *text;
        }
        return bytes;
    }
    case Format::DecimalList: {
        // An empty value splits into one empty part and so fails the count.
        QStringList bytes = value.split(QLatin1Char(','));
        if (bytes.size() != partCount()) {
            *error = ParameterCatalogue::tr("%1 takes seven bytes, 0 to 255 each, separated by "
                                            "commas, not \"%2\".")
                         .arg(name, value);
            return std::nullopt;
        }
        for (QString& byte : bytes) {
            // Blanks around each number are trimmed first, so "1, 2, 3, 4, 5, 6, 7" is accepted.
            const auto text = boxValue(*rule, byte.trimmed(), error);
            if (!text)
                return std::nullopt;
            byte = *text;
        }
        return bytes;
    }
    default:
        break;
    }
    *error = ParameterCatalogue::tr("%1 cannot be set.").arg(name);
    return std::nullopt;
}
