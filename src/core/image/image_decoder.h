#pragma once

#include <QCoreApplication>

#include <optional>

#include "core/image/decoded_image.h"

class ParameterImage;

// Reads an image the way the window's form shows it, without a window: the same rules for the
// role list, the mode bytes, the rate list's entry for the divisor and the RF delivery. The
// window's decoder uses the same rules step by step on its controls.
class ImageDecoder
{
    Q_DECLARE_TR_FUNCTIONS(ImageDecoder)

public:
    // Nothing when an entry is unset; an image from a file or a radio read has all 256.
    [[nodiscard]] static std::optional<DecodedImage> decode(const ParameterImage& image, int xtal);

    // The Client/Server list index for a role byte: -1 (nothing selected) for 0, 0 Server for
    // 1, 1 Client for 2. Nothing for a byte the list has no entry for.
    [[nodiscard]] static std::optional<int> roleIndex(quint8 role);

    // What the user is told about an image the form cannot show (a role byte above 2, an
    // unset entry): two lines, broken by CR LF.
    [[nodiscard]] static QString invalidValuesMessage();

    // A mode byte (modem mode, parity, ZN mode) is on only as 227; anything else reads as off.
    [[nodiscard]] static bool modeOn(quint8 modeByte);
};
