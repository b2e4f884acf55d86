/*
 * Compares two decoded images parameter by parameter using the catalogue's texts, then lists by
 * address any changed bits that no reported parameter covers.
 */
#include "core/image/change_list.h"

#include <array>

#include "core/image/image_decoder.h"
#include "core/image/image_text.h"
#include "core/image/parameter_catalogue.h"
#include "core/image/parameter_image.h"

QString ChangeList::Change::line() const
{
    return QStringLiteral("%1: %2 \u2192 %3").arg(caption, before, after);
}

QList<ChangeList::Change> ChangeList::between(const ParameterImage& before,
                                              const ParameterImage& after, int xtal)
{
    const auto a = ImageDecoder::decode(before, xtal);
    const auto b = ImageDecoder::decode(after, xtal);
    // Decoding fails only on an incomplete image, and then no list at all is given rather than a
    // partial one.
    if (!a || !b)
        return {};

    QList<Change> changes;
    // The bits of each address that the lines so far account for.
    std::array<int, ParameterImage::Size> told{};
    for (const ParameterCatalogue::Row& p : ParameterCatalogue::rows()) {
        const QString old = p.text(*a);
        const QString now = p.text(*b);
        if (old == now)
            continue;
        changes.append({p.captionText(), old, now});
        // Only parameters whose text changed mark their bits, so changed bits under a parameter
        // that shows the same text still surface below.
        for (const ParameterCatalogue::Bits& bits : p.bits)
            told.at(bits.address) |= bits.mask;
    }
    for (int address = 0; address < ParameterImage::Size; ++address) {
        // Example: a mode byte going from E2 to FF reads off both times, so its row adds nothing
        // to told there; differ is 0xE2 ^ 0xFF = 0x1D, which gives an "Address" line.
        const int differ = (before.value(address) ^ after.value(address)) & ~told.at(address);
        if (differ != 0)
            changes.append({tr("Address %1").arg(address),
                            ImageText::hexByte(before.value(address)),
                            ImageText::hexByte(after.value(address))});
    }
    return changes;
}

QString ChangeList::text(const QList<Change>& changes)
{
    if (changes.isEmpty())
        return tr("Nothing changes: the radio already holds these values.");
    QStringList lines;
    for (const Change& change : changes)
        lines.append(change.line());
    return lines.join(QLatin1Char('\n'));
}
