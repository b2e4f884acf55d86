/*
 * Runs the range check first, so a range violation returns its message before the encoder touches
 * the image; an encoder problem returns its own message.
 */
#include "core/image/checked_encoder.h"

#include "core/image/form_values.h"
#include "core/image/image_encoder.h"
#include "core/rules/form_range_check.h"

namespace CheckedEncoder {

std::optional<QString> encode(const FormValues& values, int timeoutMinimum, ParameterImage& image)
{
    if (const auto violation = FormRangeCheck::firstViolation(values, timeoutMinimum))
        return violation->message;
    if (const auto problem = ImageEncoder::encode(values, image))
        return problem->message();
    return std::nullopt;
}

} // namespace CheckedEncoder
