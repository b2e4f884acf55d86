#include "gui/window/registry_port_names.h"

#include <qt_windows.h>

#include <array>

namespace {

// Every value is read into a buffer of this many bytes; longer values are skipped.
constexpr DWORD ValueBufferBytes = 2000;

// A registry key opened for reading, closed when it goes out of scope.
class ReadKey
{
public:
    ReadKey(HKEY root, const QString& path)
    {
        const auto* wide = reinterpret_cast<const wchar_t*>(path.utf16());
        m_open = RegOpenKeyExW(root, wide, 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    ~ReadKey()
    {
        if (m_open)
            RegCloseKey(m_key);
    }
    ReadKey(const ReadKey&) = delete;
    ReadKey& operator=(const ReadKey&) = delete;

    [[nodiscard]] bool isOpen() const { return m_open; }

    // A text value up to its terminating zero; nothing when it cannot be read as text.
    [[nodiscard]] std::optional<QString> text(const QString& name) const
    {
        std::array<wchar_t, ValueBufferBytes / sizeof(wchar_t)> buffer{};
        DWORD bytes = ValueBufferBytes;
        DWORD type = 0;
        const auto* wideName = reinterpret_cast<const wchar_t*>(name.utf16());
        if (RegQueryValueExW(m_key, wideName, nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer.data()), &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
            return std::nullopt;
        const std::size_t stored = bytes / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < stored && buffer[length] != L'\0')
            ++length;
        return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
    }

    // A 4-byte number value; nothing when it cannot be read as one.
    [[nodiscard]] std::optional<DWORD> number(const QString& name) const
    {
        DWORD value = 0;
        DWORD bytes = sizeof(value);
        const auto* wideName = reinterpret_cast<const wchar_t*>(name.utf16());
        if (RegQueryValueExW(m_key, wideName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value),
                             &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        if (bytes != sizeof(value))
            return std::nullopt;
        return value;
    }

    // The names of all subkeys, enumerated by index until the enumeration stops.
    [[nodiscard]] QStringList subkeys() const
    {
        QStringList names;
        for (DWORD index = 0;; ++index) {
            std::array<wchar_t, ValueBufferBytes / sizeof(wchar_t)> name{};
            DWORD length = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(m_key, index, name.data(), &length, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS)
                break;
            names.append(QString::fromWCharArray(name.data(), static_cast<qsizetype>(length)));
        }
        return names;
    }

private:
    HKEY m_key = nullptr;
    bool m_open = false;
};

struct Layout
{
    HKEY root;
    QString serviceList;  // under root
    QString devicePrefix; // under the local-machine hive
};

Layout layoutFor(bool ntFamily)
{
    if (ntFamily)
        return {HKEY_LOCAL_MACHINE, QStringLiteral("SYSTEM\\ControlSet001\\Services"),
                QStringLiteral("SYSTEM\\ControlSet001\\Enum\\")};
    return {HKEY_DYN_DATA, QStringLiteral("Config Manager\\Enum"), QStringLiteral("Enum\\")};
}

// The device paths one service (NT) or one device node (older family) refers to.
QStringList devicePaths(const Layout& layout, const QString& entry, bool ntFamily)
{
    QStringList paths;
    if (ntFamily) {
        const ReadKey key(layout.root, layout.serviceList + QLatin1Char('\\') + entry +
                                           QStringLiteral("\\Enum"));
        if (!key.isOpen())
            return paths;
        // Only the first byte of "Count" is used: no service lists more devices than that,
        // and it keeps a damaged value from sending the walk through billions of names.
        const DWORD count = key.number(QStringLiteral("Count")).value_or(0) & 0xFF;
        for (DWORD i = 0; i < count; ++i) {
            if (const auto path = key.text(QString::number(i)))
                paths.append(*path);
        }
    } else {
        const ReadKey key(layout.root, layout.serviceList + QLatin1Char('\\') + entry);
        if (!key.isOpen())
            return paths;
        if (const auto path = key.text(QStringLiteral("HardWareKey")))
            paths.append(*path);
    }
    return paths;
}

} // namespace

std::optional<QStringList> RegistryPortNames::read(bool ntFamily)
{
    const Layout layout = layoutFor(ntFamily);

    QStringList entries;
    {
        const ReadKey services(layout.root, layout.serviceList);
        if (!services.isOpen())
            return std::nullopt;
        entries = services.subkeys();
    }

    QStringList names;
    for (const QString& entry : entries) {
        for (const QString& path : devicePaths(layout, entry, ntFamily)) {
            const ReadKey device(HKEY_LOCAL_MACHINE, layout.devicePrefix + path);
            if (!device.isOpen())
                continue;
            if (const auto name = device.text(QStringLiteral("FriendlyName")))
                names.append(*name);
        }
    }
    return names;
}
