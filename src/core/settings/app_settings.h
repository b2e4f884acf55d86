#pragma once

#include <QMap>
#include <QSettings>
#include <QString>

#include <array>
#include <optional>

// Everything the per-user settings store holds, as the program reads it at start-up.
struct StoredSettings
{
    int portIndex = 0;      // Settings_Port_Box2 entry, 0..15
    int baudIndex = 8;      // Settings_Baud_Box2 entry, 0..9 ("57600")
    int parity = 0;         // Check1: 0 off, 1 on
    bool multiBuild = true; // point-to-multipoint
    int xtal = 14745600;    // the radio's crystal in hertz
    bool extrasVisible = false;
};

// The one owner of every key of the settings store and its default. Reads are tolerant:
// a value that cannot be read as its type, or an index outside its list, gives the default.
//
// Store: organisation "QDM", application the executable's base name; section "Settings"
// for the program's choices, section "Ports" for COM<n> = device path overrides. The store
// can hold a fleet's encryption key (Default_Key), so a store the program writes is the
// user's alone.
class AppSettings
{
public:
    static constexpr int PortCount = 16;
    static constexpr int BaudCount = 10;
    using Key = std::array<quint8, 7>;
    static constexpr Key FactoryDefaultKey{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};

    explicit AppSettings(const QString& applicationName = executableBaseName());

    // The executable's file name without its extension.
    [[nodiscard]] static QString executableBaseName();

    [[nodiscard]] StoredSettings load() const;
    // Stores the PC settings; true when a stored value changed (and the store needs a sync).
    [[nodiscard]] bool savePcSettings(int portIndex, int baudIndex, int parity, bool multiBuild);
    void setExtrasVisible(bool visible);
    void setParityVisible(bool visible);

    // Key bytes that Show Defaults puts into the DES boxes ("Default_Key": seven decimal
    // numbers separated by commas).
    [[nodiscard]] Key defaultKey() const;

    // Device paths named by the user in section "Ports" (COM<n>=/dev/...), by port number:
    // every n from 1, though the window's list shows COM1 to COM16 only.
    [[nodiscard]] QMap<int, QString> namedPorts() const;

    // Truth values are written as True/False; reading also takes any letter case and numbers.
    [[nodiscard]] static std::optional<bool> parseTruth(const QString& text);
    [[nodiscard]] static QString truthText(bool value);

    void sync() { m_store.sync(); }

private:
    [[nodiscard]] QString text(const QString& key) const;
    [[nodiscard]] int readInt(const QString& key, int fallback, int min, int max) const;
    [[nodiscard]] bool readTruth(const QString& key, bool fallback) const;
    // Stores the text unless the key holds it already; true when it changed. The store is made
    // private before it is first written, since it can hold a key.
    bool write(const QString& key, const QString& value);

    mutable QSettings m_store;
};
