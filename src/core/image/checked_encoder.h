#pragma once

#include <QString>

#include <optional>

struct FormValues;
class ParameterImage;

// How the form's values go over an image that leaves the program, to the radio (Write Radio)
// or into a file (Save to File): every field against its range first, then the encoder. Both
// must agree byte for byte, so that a file saved from the window holds what a write of the
// same form would have given the radio.
namespace CheckedEncoder {

// Nothing when the values went over the image. Otherwise the message for the first field the
// range check or the encoder refuses, as its box words it, and the image is left as it was.
[[nodiscard]] std::optional<QString> encode(const FormValues& values, int timeoutMinimum,
                                            ParameterImage& image);

} // namespace CheckedEncoder
