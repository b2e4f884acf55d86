#include "core/image/image_decoder.h"

#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/image/parameter_image.h"
#include "core/rules/rate_math.h"

using namespace ImageLayout;

std::optional<int> ImageDecoder::roleIndex(quint8 role)
{
    if (role > 2)
        return std::nullopt;
    return role - 1;
}

QString ImageDecoder::invalidValuesMessage()
{
    return tr("Some variables in the radio have invalid values.\r\n"
              "Please contact technical support.");
}

bool ImageDecoder::modeOn(quint8 modeByte)
{
    return modeByte == ModeOn;
}

std::optional<DecodedImage> ImageDecoder::decode(const ParameterImage& image, int xtal)
{
    if (!image.isComplete())
        return std::nullopt;
    const auto v = [&image](int address) { return image.value(address); };
    const auto decimal = [&v](int address) { return QString::number(v(address)); };
    const auto bit = [&v](int address, int mask) { return (v(address) & mask) != 0; };

    DecodedImage d;
    FormValues& f = d.form;

    d.role = v(Role);
    const auto role = roleIndex(d.role);
    d.roleValid = role.has_value();
    f.roleIndex = role.value_or(-1);

    d.firmware = ImageText::firmwareText(*image.bytes(FirmwareStart, FirmwareLength));
    d.mac = *image.bytes(MacStart, MacLength);

    const RateMath::ListEntry entry = RateMath::entryForDivisor(xtal, v(BaudDivisor));
    d.rateIndex = entry.standardIndex;
    f.rateText = entry.text;
    f.divisor = decimal(BaudDivisor);
    f.interfaceTimeout = decimal(InterfaceTimeout);

    f.rfChannel = decimal(RfChannel);
    f.systemId = decimal(SystemId);
    f.txRetries = decimal(TxRetries);
    f.broadcastAttempts = decimal(BroadcastAttempts);
    f.nodeNumber = decimal(NodeNumber);
    for (int i = 0; i < KeyLength; ++i)
        f.key.at(i) = decimal(KeyStart + i);
    for (int i = 0; i < DestAddrLength; ++i)
        f.destAddr.at(i) = ImageText::hexByte(v(DestAddrStart + i));

    f.encryption = bit(OptionsA, EncryptionBit);
    f.rtsEnabled = bit(OptionsB, RtsEnableBit);
    f.fullDuplex = bit(OptionsB, FullDuplexBit);
    f.modemMode = modeOn(v(ModemMode));
    f.parityEnable = modeOn(v(ParityEnable));
    f.znMode = modeOn(v(ZnMode));

    d.delivery = DeliveryRule::delivery(*DeliveryRule::inputsFrom(image));
    return d;
}
