#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// The program's one copy of the radio's 256-byte EEPROM. Each entry is unset until a read,
// a file load or the factory defaults fill it; nothing ever unsets it again.
class ParameterImage
{
public:
    static constexpr int Size = 256;

    [[nodiscard]] bool isSet(int address) const { return m_entries.at(address).has_value(); }
    [[nodiscard]] std::optional<quint8> at(int address) const { return m_entries.at(address); }
    // The value of an entry that is known to be set; an unset entry reads as 0.
    [[nodiscard]] quint8 value(int address) const { return m_entries.at(address).value_or(0); }

    void set(int address, quint8 value) { m_entries.at(address) = value; }
    void fill(quint8 value);

    // True when every entry holds a byte, as it must before the image goes to the radio.
    [[nodiscard]] bool isComplete() const;
    // Entries [start, start + length) as bytes; unset entries are not allowed here.
    [[nodiscard]] std::optional<QByteArray> bytes(int start, int length) const;
    void setBytes(int start, const QByteArray& data);

    friend bool operator==(const ParameterImage&, const ParameterImage&) = default;

private:
    std::array<std::optional<quint8>, Size> m_entries{};
};
