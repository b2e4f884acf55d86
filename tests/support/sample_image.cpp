/*
 * Builds the fixed sample image. The pattern goes into every address first, then each parameter
 * overwrites its own addresses, so every address that no line below sets keeps
 * samplePattern(address).
 */
#include "support/sample_image.h"

#include "core/image/image_layout.h"

using namespace ImageLayout;

ParameterImage sampleImage()
{
    ParameterImage image;
    for (int address = 0; address < ParameterImage::Size; ++address)
        image.set(address, samplePattern(address));

    image.setBytes(FirmwareStart, QByteArrayLiteral("1.11    "));
    image.set(RfChannel, 20);
    image.set(Role, 1);
    image.set(BaudDivisor, 232);
    image.set(OptionsA, 0x41);
    image.set(TxRetries, 5);
    image.set(BroadcastAttempts, 3);
    image.set(OptionsB, 0x06);
    image.set(InterfaceTimeout, 77);
    image.set(ModemMode, ModeOn);
    image.set(ParityEnable, ModeOff);
    // Multi-byte fields are written from hex strings, one byte per pair of digits.
    image.setBytes(DestAddrStart, QByteArray::fromHex("00110A123456"));
    image.set(SystemId, 200);
    image.set(ZnMode, ModeOff);
    image.setBytes(MacStart, QByteArray::fromHex("001122330AFF"));
    image.setBytes(KeyStart, QByteArray::fromHex("123456789ABCDE"));
    return image;
}
