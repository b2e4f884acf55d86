/*
 * Holds the image as one optional byte per address, so bytes not yet received stay apart from read
 * ones. fill() marks every address as known.
 */
#include "core/image/parameter_image.h"

#include <algorithm>

void ParameterImage::fill(quint8 value)
{
    m_entries.fill(value);
}

bool ParameterImage::isComplete() const
{
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [](const auto& entry) { return entry.has_value(); });
}

// Any missing byte in the run yields nothing rather than a partial array.
std::optional<QByteArray> ParameterImage::bytes(int start, int length) const
{
    QByteArray out;
    out.reserve(length);
    for (int address = start; address < start + length; ++address) {
        const auto entry = m_entries.at(address);
        if (!entry)
            return std::nullopt;
        out.append(static_cast<char>(*entry));
    }
    return out;
}

void ParameterImage::setBytes(int start, const QByteArray& data)
{
    for (int i = 0; i < data.size(); ++i)
        m_entries.at(start + i) = static_cast<quint8>(data.at(i));
}
