#pragma once

#include <QList>
#include <QString>

#include "core/image/decoded_image.h"

// The catalogue's parameters of an image as show prints them and diff compares them, by the
// names the command line uses: the values as ParameterCatalogue shows them.
class ParameterTable
{
public:
    // Every parameter as "name  value" lines, the values lined up.
    [[nodiscard]] static QString table(const DecodedImage& image);

    struct Difference
    {
        QString name;
        QString a;
        QString b;
    };
    [[nodiscard]] static QList<Difference> differences(const DecodedImage& a,
                                                       const DecodedImage& b);
};
