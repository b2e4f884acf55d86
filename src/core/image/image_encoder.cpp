#include "core/image/image_encoder.h"

#include <algorithm>
#include <array>

#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"
#include "core/rules/rate_math.h"

namespace {

namespace L = ImageLayout;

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

// Every value the form contributes, converted before any entry is touched.
struct Converted
{
    std::optional<quint8> nodeNumber; // only with ZN mode on
    std::array<std::optional<quint8>, 3> mac;
    quint8 txRetries = 0;
    quint8 broadcastAttempts = 0;
    quint8 rfChannel = 0;
    quint8 systemId = 0;
    quint8 interfaceTimeout = 0;
    std::array<quint8, L::KeyLength> key{};
    quint8 divisor = 0;
    quint8 bitTime = 0;
    std::array<quint8, L::DestAddrLength> destAddr{};
};

using Problem = ImageEncoder::Problem;
using Field = ImageEncoder::Field;

// Checks the fields in the order the encoder uses them, so the first problem reported is the
// first one the encoder would have met.
std::optional<Problem> convert(const FormValues& values, Converted& out)
{
    const auto take = [](const std::optional<quint8>& value, quint8& into) {
        if (!value)
            return false;
        into = *value;
        return true;
    };

    if (values.znMode) {
        out.nodeNumber = leadingNumber(values.nodeNumber);
        if (!out.nodeNumber)
            return Problem{Field::NodeNumber};
    }
    for (int k = 0; k < 3; ++k) {
        if (!ImageEncoder::takesMacEntry(values.mac.at(k)))
            continue;
        out.mac.at(k) = hexByte(values.mac.at(k).text);
        if (!out.mac.at(k))
            return Problem{Field::MacAddress, k};
    }
    if (!take(decimalByte(values.txRetries), out.txRetries))
        return Problem{Field::TxRetries};
    if (!take(decimalByte(values.broadcastAttempts), out.broadcastAttempts))
        return Problem{Field::BroadcastAttempts};
    if (!take(decimalByte(values.rfChannel), out.rfChannel))
        return Problem{Field::RfChannel};
    if (!take(decimalByte(values.systemId), out.systemId))
        return Problem{Field::SystemId};
    if (!take(decimalByte(values.interfaceTimeout), out.interfaceTimeout))
        return Problem{Field::InterfaceTimeout};
    for (int i = 0; i < L::KeyLength; ++i) {
        if (!take(decimalByte(values.key.at(i)), out.key.at(i)))
            return Problem{Field::EncryptionKey, i};
    }
    if (!take(divisorLowBits(values.divisor), out.divisor))
        return Problem{Field::BaudDivisor};
    const auto bitTime = RateMath::bitTimeValue(values.rateText);
    if (!bitTime)
        return Problem{Field::BaudRate};
    out.bitTime = static_cast<quint8>(*bitTime);
    for (int i = 0; i < L::DestAddrLength; ++i) {
        if (!take(hexByte(values.destAddr.at(i)), out.destAddr.at(i)))
            return Problem{Field::DestAddr, i};
    }
    return std::nullopt;
}

void setBit(ParameterImage& image, int address, int mask, bool on)
{
    const int value = image.value(address);
    image.set(address, static_cast<quint8>(on ? (value | mask) : (value & ~mask)));
}

quint8 modeByte(bool on)
{
    return on ? L::ModeOn : L::ModeOff;
}

} // namespace

bool ImageEncoder::takesMacEntry(const FormValues::MacEntry& entry)
{
    return entry.shown && !entry.text.isEmpty();
}

std::optional<ImageEncoder::Problem> ImageEncoder::encode(const FormValues& values,
                                                          ParameterImage& image)
{
    Converted v;
    if (const auto problem = convert(values, v))
        return problem;

    // ZN mode, and with it the node number, which is also the last MAC byte.
    image.set(L::ZnMode, modeByte(values.znMode));
    if (values.znMode)
        image.set(L::NodeNumber, *v.nodeNumber);

    // MAC bytes typed into the entry boxes come after the node number, so a value in the
    // last box wins over it.
    for (int k = 0; k < 3; ++k) {
        if (v.mac.at(k))
            image.set(L::MacEntryStart + k, *v.mac.at(k));
    }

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

    image.set(L::TxRetries, v.txRetries);
    image.set(L::BroadcastAttempts, v.broadcastAttempts);
    setBit(image, L::OptionsA, L::EncryptionBit, values.encryption);
    image.set(L::RfChannel, v.rfChannel);
    image.set(L::SystemId, v.systemId);
    image.set(L::InterfaceTimeout, v.interfaceTimeout);
    for (int i = 0; i < L::KeyLength; ++i)
        image.set(L::KeyStart + i, v.key.at(i));

    setBit(image, L::OptionsB, L::RtsEnableBit, values.rtsEnabled);
    setBit(image, L::OptionsB, L::FullDuplexBit, values.fullDuplex);
    image.set(L::ModemMode, modeByte(values.modemMode));
    image.set(L::ParityEnable, modeByte(values.parityEnable));
    image.set(L::Reserved, 0);
    image.set(L::BaudDivisor, v.divisor);
    image.set(L::BitTime, v.bitTime);
    for (int i = 0; i < L::DestAddrLength; ++i)
        image.set(L::DestAddrStart + i, v.destAddr.at(i));
    return std::nullopt;
}

QString ImageEncoder::Problem::message() const
{
    const int box = index + 1;
    switch (field) {
    case Field::NodeNumber:
        return ImageEncoder::tr("Node Number must begin with a number from 0 to 255.");
    case Field::MacAddress:
        return ImageEncoder::tr(
                   "MAC Address section %1 must be two hexadecimal digits from 00 to FF.")
            .arg(box);
    case Field::TxRetries:
        return ImageEncoder::tr("Transmit Retries must be a number from 0 to 255.");
    case Field::BroadcastAttempts:
        return ImageEncoder::tr("Broadcast Attempts must be a number from 0 to 255.");
    case Field::RfChannel:
        return ImageEncoder::tr("Channel Number must be a number from 0 to 255.");
    case Field::SystemId:
        return ImageEncoder::tr("System Identification must be a number from 0 to 255.");
    case Field::InterfaceTimeout:
        return ImageEncoder::tr("Interface Timeout must be a number from 0 to 255.");
    case Field::EncryptionKey:
        return ImageEncoder::tr("Data Encryption Key section %1 must be a number from 0 to 255.")
            .arg(box);
    case Field::BaudDivisor:
        return ImageEncoder::tr("The interface baud rate divisor must be a whole number.");
    case Field::BaudRate:
        return ImageEncoder::tr("Interface Baud Rate must be a number.");
    case Field::DestAddr:
        return ImageEncoder::tr(
                   "Destination Address section %1 must be two hexadecimal digits from 00 to FF.")
            .arg(box);
    }
    return {};
}
