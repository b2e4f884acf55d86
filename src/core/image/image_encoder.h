#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

#include "core/image/form_values.h"
#include "core/image/parameter_catalogue.h"

class ParameterImage;

// Lays the parameter form's values over the image before it goes to the radio. Every entry
// the form does not own, and every bit of the two option bytes it does not own, keeps the
// value the image already holds (the radio's own, read just before).
//
// A field that does not give a byte is refused before the image is touched: the radio must
// never receive an image with a hole or a guessed value in it.
class ImageEncoder
{
    Q_DECLARE_TR_FUNCTIONS(ImageEncoder)

public:
    // The first box that could not be encoded: its parameter, and the box within its group.
    struct Problem
    {
        const ParameterCatalogue::Row* parameter = nullptr;
        int index = -1;

        // What the user is told, naming the field as its label does.
        [[nodiscard]] QString message() const;
        friend bool operator==(const Problem&, const Problem&) = default;
    };

    // Encodes the values over the image. On a problem the image is left as it was.
    [[nodiscard]] static std::optional<Problem> encode(const FormValues& values,
                                                       ParameterImage& image);

    // Whether the encoder takes a MAC entry box's value (and the window then empties it).
    [[nodiscard]] static bool takesMacEntry(const FormValues::MacEntry& entry);
};
