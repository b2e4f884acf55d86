#include "win32/registry_walk.h"

#include <array>

namespace {

// A registry key opened for reading, closed when it goes out of scope.
class ReadKey
{
public:
    ReadKey(HKEY root, const std::wstring& path)
    {
        m_open = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    ~ReadKey()
    {
        if (m_open)
            RegCloseKey(m_key);
    }
    ReadKey(const ReadKey&) = delete;
    ReadKey& operator=(const ReadKey&) = delete;

    [[nodiscard]] bool isOpen() const { return m_open; }

    // A text value up to its first zero character; nothing when it cannot be read as text.
    // A value stored without its terminating zero is taken whole.
    [[nodiscard]] std::optional<std::wstring> text(const std::wstring& name) const
    {
        std::array<wchar_t, RegistryWalk::ValueBufferBytes / sizeof(wchar_t)> buffer{};
        DWORD bytes = RegistryWalk::ValueBufferBytes;
        DWORD type = 0;
        if (RegQueryValueExW(m_key, name.c_str(), nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer.data()), &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
            return std::nullopt;
        const std::size_t stored = bytes / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < stored && buffer[length] != L'\0')
            ++length;
        return std::wstring(buffer.data(), length);
    }

    // A 4-byte number value; nothing when it cannot be read as one.
    [[nodiscard]] std::optional<DWORD> number(const std::wstring& name) const
    {
        DWORD value = 0;
        DWORD bytes = sizeof(value);
        if (RegQueryValueExW(m_key, name.c_str(), nullptr, nullptr,
                             reinterpret_cast<LPBYTE>(&value), &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        if (bytes != sizeof(value))
            return std::nullopt;
        return value;
    }

    // The names of all subkeys, enumerated by index until the enumeration stops.
    [[nodiscard]] std::vector<std::wstring> subkeys() const
    {
        std::vector<std::wstring> names;
        for (DWORD index = 0;; ++index) {
            // A key name is at most 255 characters.
            std::array<wchar_t, 256> name{};
            DWORD length = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(m_key, index, name.data(), &length, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name.data(), length);
        }
        return names;
    }

private:
    HKEY m_key = nullptr;
    bool m_open = false;
};

// The device paths one service (NT) or one device node (older family) refers to.
std::vector<std::wstring> devicePaths(const RegistryWalk::Layout& layout, const std::wstring& entry)
{
    std::vector<std::wstring> paths;
    if (layout.ntFamily) {
        const ReadKey key(layout.serviceRoot, layout.serviceList + L"\\" + entry + L"\\Enum");
        if (!key.isOpen())
            return paths;
        // Only the first byte of "Count" is used: no service lists more devices than that,
        // and it keeps a damaged value from sending the walk through billions of names.
        const DWORD count = key.number(L"Count").value_or(0) & 0xFF;
        for (DWORD i = 0; i < count; ++i) {
            if (auto path = key.text(std::to_wstring(i)))
                paths.push_back(std::move(*path));
        }
    } else {
        const ReadKey key(layout.serviceRoot, layout.serviceList + L"\\" + entry);
        if (!key.isOpen())
            return paths;
        if (auto path = key.text(L"HardWareKey"))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace

RegistryWalk::Layout RegistryWalk::systemLayout(bool ntFamily)
{
    if (ntFamily)
        return {true, HKEY_LOCAL_MACHINE, L"SYSTEM\\ControlSet001\\Services", HKEY_LOCAL_MACHINE,
                L"SYSTEM\\ControlSet001\\Enum\\"};
    return {false, HKEY_DYN_DATA, L"Config Manager\\Enum", HKEY_LOCAL_MACHINE, L"Enum\\"};
}

std::optional<std::vector<std::wstring>> RegistryWalk::friendlyNames(const Layout& layout)
{
    std::vector<std::wstring> entries;
    {
        const ReadKey services(layout.serviceRoot, layout.serviceList);
        if (!services.isOpen())
            return std::nullopt;
        entries = services.subkeys();
    }

    std::vector<std::wstring> names;
    for (const std::wstring& entry : entries) {
        for (const std::wstring& path : devicePaths(layout, entry)) {
            const ReadKey device(layout.deviceRoot, layout.devicePrefix + path);
            if (!device.isOpen())
                continue;
            if (auto name = device.text(L"FriendlyName"))
                names.push_back(std::move(*name));
        }
    }
    return names;
}
