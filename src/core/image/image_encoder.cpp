#include "core/image/image_encoder.h"

#include <QList>

#include <algorithm>

#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"
#include "core/rules/rate_math.h"

namespace {

namespace L = ImageLayout;
using Bits = ParameterCatalogue::Bits;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// A decimal field: digits only, 0 to 255 (leading zeros are harmless).
std::optional<quint8> decimalByte(const QString& text)
{
    if (!allDigits(text))
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value > 255)
        return std::nullopt;
    return static_cast<quint8>(value);
}

// A hexadecimal box: one or two hexadecimal digits in either case.
std::optional<quint8> hexByte(const QString& text)
{
    if (text.isEmpty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), isAsciiHexDigit))
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<quint8>(value);
}

// The node number is the number the text begins with; a text that begins with anything else
// (or nothing) means node 0. A leading number too large for a byte is refused rather than
// cut down to some other node.
std::optional<quint8> leadingNumber(const QString& text)
{
    qsizetype length = 0;
    while (length < text.size() && isAsciiDigit(text.at(length)))
        ++length;
    if (length == 0)
        return quint8{0};
    bool ok = false;
    const uint value = QStringView(text).left(length).toUInt(&ok, 10);
    if (!ok || value > 255)
        return std::nullopt;
    return static_cast<quint8>(value);
}

// The divisor box may hold a number above 255; the radio's byte takes its low eight bits.
std::optional<quint8> divisorLowBits(const QString& text)
{
    if (!allDigits(text))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return static_cast<quint8>(value & 0xFF);
}

using Problem = ImageEncoder::Problem;
using Format = ParameterCatalogue::Format;
using Row = ParameterCatalogue::Row;

// One entry, or some bits of it, as the form gives it.
struct Write
{
    int address = 0;
    int mask = 0xFF;
    quint8 value = 0;
};

// Every value the form contributes, converted before any entry is touched, in the order of
// the catalogue, so the first problem reported is the first parameter the form lists.
std::optional<Problem> convert(const FormValues& values, QList<Write>& writes)
{
    for (const Row& row : ParameterCatalogue::rows()) {
        if (!row.formParts)
            continue;
        const QStringList parts = row.formParts(values);
        switch (row.format) {
        case Format::Number:
        case Format::DecimalList:
        case Format::HexBytes:
            for (int i = 0; i < parts.size(); ++i) {
                const auto byte = row.format == Format::HexBytes ? hexByte(parts.at(i))
                                                                 : decimalByte(parts.at(i));
                if (!byte)
                    return Problem{&row, row.format == Format::Number ? -1 : i};
                writes.append({row.bits.at(i).address, 0xFF, *byte});
            }
            break;
        case Format::NodeNumber:
            // The node number is also the last MAC byte; it goes in only in ZN mode.
            if (values.znMode) {
                const auto node = leadingNumber(parts.constFirst());
                if (!node)
                    return Problem{&row};
                writes.append({row.bits.constFirst().address, 0xFF, *node});
            }
            break;
        case Format::MacAddress:
            // MAC bytes typed into the entry boxes come after the node number, so a value in
            // the last box wins over it.
            for (int k = 0; k < int(values.mac.size()); ++k) {
                if (!ImageEncoder::takesMacEntry(values.mac.at(k)))
                    continue;
                const auto byte = hexByte(values.mac.at(k).text);
                if (!byte)
                    return Problem{&row, k};
                writes.append({L::MacEntryStart + k, 0xFF, *byte});
            }
            break;
        case Format::Divisor: {
            const auto divisor = divisorLowBits(parts.constFirst());
            if (!divisor)
                return Problem{&row};
            writes.append({row.bits.constFirst().address, 0xFF, *divisor});
            break;
        }
        case Format::Rate: {
            const auto bitTime = RateMath::bitTimeValue(values.rateText);
            if (!bitTime)
                return Problem{&row};
            writes.append({L::BitTime, 0xFF, static_cast<quint8>(*bitTime)});
            break;
        }
        case Format::OnOff: {
            const Bits& bits = row.bits.constFirst();
            const bool on = parts.constFirst() == ParameterCatalogue::onOff(true);
            // A whole byte is a mode byte; a bit is an option flag.
            if (bits.mask == 0xFF)
                writes.append({bits.address, 0xFF, on ? quint8(L::ModeOn) : quint8(L::ModeOff)});
            else
                writes.append({bits.address, bits.mask, on ? quint8(bits.mask) : quint8(0)});
            break;
        }
        default:
            // The role is laid over the image last, as its delivery bits follow ZN mode.
            break;
        }
    }
    return std::nullopt;
}

void setBit(ParameterImage& image, int address, int mask, bool on)
{
    const int value = image.value(address);
    image.set(address, static_cast<quint8>(on ? (value | mask) : (value & ~mask)));
}

} // namespace

bool ImageEncoder::takesMacEntry(const FormValues::MacEntry& entry)
{
    return entry.shown && !entry.text.isEmpty();
}

std::optional<ImageEncoder::Problem> ImageEncoder::encode(const FormValues& values,
                                                          ParameterImage& image)
{
    QList<Write> writes;
    if (const auto problem = convert(values, writes))
        return problem;

    for (const Write& w : writes)
        image.set(w.address, static_cast<quint8>((image.value(w.address) & ~w.mask) | w.value));

    image.set(L::Role, static_cast<quint8>(values.roleIndex + 1));
    // A server broadcasts only in a point-to-multipoint system outside ZN mode; a client (or
    // no role) is always addressed.
    if (values.roleIndex == 0) {
        const bool broadcast = image.value(L::ZnMode) != L::ModeOn && values.multiBuild;
        setBit(image, L::OptionsA, L::BroadcastBit, broadcast);
        setBit(image, L::OptionsB, L::AddressedBit, false);
    } else {
        setBit(image, L::OptionsA, L::BroadcastBit, false);
        setBit(image, L::OptionsB, L::AddressedBit, true);
    }
    image.set(L::Reserved, 0);
    return std::nullopt;
}

QString ImageEncoder::Problem::message() const
{
    if (!parameter)
        return {};
    const QString text = ImageEncoder::tr(parameter->problem);
    return text.contains(QLatin1String("%1")) ? text.arg(index + 1) : text;
}
