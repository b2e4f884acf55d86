/*
 * Renders the catalogue's parameters of a decoded image as aligned text, and lists the parameters
 * whose shown text differs between two images. Both walk ParameterCatalogue::rows() in its order
 * and use row.text(), so two values differ exactly when their displayed text does.
 */
#include "cli/parameter_table.h"

#include "core/image/parameter_catalogue.h"

using Row = ParameterCatalogue::Row;

QString ParameterTable::table(const DecodedImage& image)
{
    qsizetype width = 0;
    for (const Row& row : ParameterCatalogue::rows())
        width = std::max(width, static_cast<qsizetype>(qstrlen(row.name)));
    QString out;
    // Each name is padded to the longest name plus two blanks: with a longest name of 11
    // characters, every name takes 13 characters before its value.
    for (const Row& row : ParameterCatalogue::rows())
        out += QString::fromLatin1(row.name).leftJustified(width + 2) + row.text(image) +
               QLatin1Char('\n');
    return out;
}

QList<ParameterTable::Difference> ParameterTable::differences(const DecodedImage& a,
                                                              const DecodedImage& b)
{
    QList<Difference> found;
    for (const Row& row : ParameterCatalogue::rows()) {
        const QString left = row.text(a);
        const QString right = row.text(b);
        if (left != right)
            found.append({QLatin1String(row.name), left, right});
    }
    return found;
}
