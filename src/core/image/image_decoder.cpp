/*
 * Turns a complete parameter image into the form's values. Role, firmware, MAC and rate entry are
 * read directly. Each catalogue row of a readable format is then rendered into text parts and
 * stored in the form by the row's putParts, and the delivery is derived last.
 */
#include "core/image/image_decoder.h"

#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/image/parameter_catalogue.h"
#include "core/image/parameter_image.h"
#include "core/rules/rate_math.h"

using namespace ImageLayout;

std::optional<int> ImageDecoder::roleIndex(quint8 role)
{
    // Bytes 0, 1 and 2 map to -1, 0 and 1 by subtracting one; 3 and above have no list entry.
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
    // Checked first because every read below takes entries as set.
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
    // An invalid role leaves the list unselected (-1), while d.role keeps the raw byte.
    f.roleIndex = role.value_or(-1);

    d.firmware = ImageText::firmwareText(*image.bytes(FirmwareStart, FirmwareLength));
    d.mac = *image.bytes(MacStart, MacLength);

    const RateMath::ListEntry entry = RateMath::entryForDivisor(xtal, v(BaudDivisor));
    d.rateIndex = entry.standardIndex;
    f.rateText = entry.text;

    // The boxes and check boxes, each from its bits.
    using Format = ParameterCatalogue::Format;
    for (const ParameterCatalogue::Row& row : ParameterCatalogue::rows()) {
        QStringList parts;
        switch (row.format) {
        case Format::Number:
        case Format::NodeNumber:
        case Format::Divisor:
        case Format::DecimalList:
            for (const ParameterCatalogue::Bits& b : row.bits)
                parts.append(decimal(b.address));
            break;
        case Format::HexBytes:
            for (const ParameterCatalogue::Bits& b : row.bits)
                parts.append(ImageText::hexByte(v(b.address)));
            break;
        case Format::OnOff: {
            const ParameterCatalogue::Bits& b = row.bits.constFirst();
            // A full-byte mask marks a mode byte, which is on only as ModeOn; otherwise one option
            // bit decides.
            const bool on = b.mask == 0xFF ? modeOn(v(b.address)) : bit(b.address, b.mask);
            parts.append(ParameterCatalogue::onOff(on));
            break;
        }
        default:
            // Rows of other formats, such as the MAC and rate rows, put nothing into the form
            // here.
            continue;
        }
        row.putParts(f, parts);
    }

    d.delivery = DeliveryRule::delivery(*DeliveryRule::inputsFrom(image));
    return d;
}
