#include "core/image/change_list.h"

#include <array>

#include "core/image/decoded_image.h"
#include "core/image/image_decoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/image/parameter_image.h"

using namespace ImageLayout;

namespace {

// Bits of one address that a parameter stands for.
struct Bits
{
    int address = 0;
    int mask = 0xFF;
};

struct Parameter
{
    const char* caption;
    QString (*text)(const DecodedImage&);
    QList<Bits> bits;
};

QString onOff(bool on)
{
    return on ? ChangeList::tr("on") : ChangeList::tr("off");
}

template <std::size_t N> QString joined(const std::array<QString, N>& texts)
{
    return QStringList(texts.begin(), texts.end()).join(QLatin1Char(' '));
}

QString roleText(const DecodedImage& d)
{
    if (!d.roleValid)
        return ChangeList::tr("invalid (%1)").arg(d.role);
    switch (d.form.roleIndex) {
    case 0:
        return ChangeList::tr("Server");
    case 1:
        return ChangeList::tr("Client");
    default:
        return ChangeList::tr("none");
    }
}

QString deliveryText(const DecodedImage& d)
{
    if (!d.delivery)
        return ChangeList::tr("none");
    switch (*d.delivery) {
    case DeliveryRule::Delivery::Broadcast:
        return ChangeList::tr("Broadcast");
    case DeliveryRule::Delivery::Addressed:
        return ChangeList::tr("Addressed");
    case DeliveryRule::Delivery::NotConfigured:
        break;
    }
    return ChangeList::tr("Not Configured");
}

QList<Bits> range(int start, int length)
{
    QList<Bits> bits;
    for (int a = start; a < start + length; ++a)
        bits.append(Bits{a});
    return bits;
}

// In the order of the window's form; the captions are its labels and check boxes.
const QList<Parameter>& parameters()
{
    static const QList<Parameter> list{
        {QT_TRANSLATE_NOOP("ChangeList", "Channel Number"),
         [](const DecodedImage& d) { return d.form.rfChannel; },
         {{RfChannel}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Max Transmit Retries"),
         [](const DecodedImage& d) { return d.form.txRetries; },
         {{TxRetries}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Broadcast Attempts"),
         [](const DecodedImage& d) { return d.form.broadcastAttempts; },
         {{BroadcastAttempts}}},
        {QT_TRANSLATE_NOOP("ChangeList", "System Identification"),
         [](const DecodedImage& d) { return d.form.systemId; },
         {{SystemId}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Destination Address(hex)"),
         [](const DecodedImage& d) { return joined(d.form.destAddr); },
         range(DestAddrStart, DestAddrLength)},
        {QT_TRANSLATE_NOOP("ChangeList", "Data Encryption Key"),
         [](const DecodedImage& d) { return joined(d.form.key); }, range(KeyStart, KeyLength)},
        {QT_TRANSLATE_NOOP("ChangeList", "Interface Baud Rate"),
         [](const DecodedImage& d) { return d.form.rateText.trimmed(); },
         {}},
        {QT_TRANSLATE_NOOP("ChangeList", "Interface Baud Divisor"),
         [](const DecodedImage& d) { return d.form.divisor; },
         {{BaudDivisor}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Interface Timeout"),
         [](const DecodedImage& d) { return d.form.interfaceTimeout; },
         {{InterfaceTimeout}}},
        // The role sets the delivery bits too: a new role accounts for their change.
        {QT_TRANSLATE_NOOP("ChangeList", "Client/Server"),
         roleText,
         {{Role}, {OptionsA, BroadcastBit}, {OptionsB, AddressedBit}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Node Number"),
         [](const DecodedImage& d) { return d.form.nodeNumber; },
         {{NodeNumber}}},
        {QT_TRANSLATE_NOOP("ChangeList", "RTS Enable"),
         [](const DecodedImage& d) { return onOff(d.form.rtsEnabled); },
         {{OptionsB, RtsEnableBit}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Modem Mode"),
         [](const DecodedImage& d) { return onOff(d.form.modemMode); },
         {{ModemMode}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Parity"),
         [](const DecodedImage& d) { return onOff(d.form.parityEnable); },
         {{ParityEnable}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Full Duplex"),
         [](const DecodedImage& d) { return onOff(d.form.fullDuplex); },
         {{OptionsB, FullDuplexBit}}},
        {QT_TRANSLATE_NOOP("ChangeList", "Data Encryption"),
         [](const DecodedImage& d) { return onOff(d.form.encryption); },
         {{OptionsA, EncryptionBit}}},
        {QT_TRANSLATE_NOOP("ChangeList", "ZN Mode"),
         [](const DecodedImage& d) { return onOff(d.form.znMode); },
         {{ZnMode}}},
        {QT_TRANSLATE_NOOP("ChangeList", "MAC Address"),
         [](const DecodedImage& d) { return ImageText::macText(d.mac).trimmed(); },
         range(MacStart, MacLength)},
        {QT_TRANSLATE_NOOP("ChangeList", "RF Delivery"),
         deliveryText,
         {{OptionsA, BroadcastBit}, {OptionsB, AddressedBit}}},
    };
    return list;
}

} // namespace

QString ChangeList::Change::line() const
{
    return QStringLiteral("%1: %2 \u2192 %3").arg(caption, before, after);
}

QList<ChangeList::Change> ChangeList::between(const ParameterImage& before,
                                              const ParameterImage& after, int xtal)
{
    const auto a = ImageDecoder::decode(before, xtal);
    const auto b = ImageDecoder::decode(after, xtal);
    if (!a || !b)
        return {};

    QList<Change> changes;
    // The bits of each address that the lines so far account for.
    std::array<int, ParameterImage::Size> told{};
    for (const Parameter& p : parameters()) {
        const QString old = p.text(*a);
        const QString now = p.text(*b);
        if (old == now)
            continue;
        changes.append({tr(p.caption), old, now});
        for (const Bits& bits : p.bits)
            told.at(bits.address) |= bits.mask;
    }
    for (int address = 0; address < ParameterImage::Size; ++address) {
        const int differ = (before.value(address) ^ after.value(address)) & ~told.at(address);
        if (differ != 0)
            changes.append({tr("Address %1").arg(address),
                            ImageText::hexByte(before.value(address)),
                            ImageText::hexByte(after.value(address))});
    }
    return changes;
}

QString ChangeList::text(const QList<Change>& changes)
{
    if (changes.isEmpty())
        return tr("Nothing changes: the radio already holds these values.");
    QStringList lines;
    for (const Change& change : changes)
        lines.append(change.line());
    return lines.join(QLatin1Char('\n'));
}
