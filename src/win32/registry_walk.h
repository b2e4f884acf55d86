#pragma once

// The Windows registry walk behind the port list, in plain C++ over the Win32 API: nothing of
// Qt, so it builds with the Windows cross-compiler alone and its test runs under Wine.

// Keep <windows.h> from defining min and max over the standard library's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The descriptive names ("FriendlyName") of every device the system's service catalogue
// refers to. Only names carrying "(COM<n>)" matter to the port list, but all are returned,
// in the order the walk meets them.
class RegistryWalk
{
public:
    // Where the catalogue lives. Every key is opened for reading only.
    struct Layout
    {
        bool ntFamily = true;       // NT: "<entry>\Enum" lists "Count" device values "0", "1", ...
                                    // older family: "<entry>" names one device in "HardWareKey"
        HKEY serviceRoot = nullptr; // hive of the service list
        std::wstring serviceList;   // under serviceRoot
        HKEY deviceRoot = nullptr;  // hive of the device keys
        std::wstring devicePrefix;  // under deviceRoot, put before each device path
    };

    // The layout of the running system's family: the NT family keeps its services under the
    // local-machine hive, the older family its device nodes under the dynamic-data hive.
    [[nodiscard]] static Layout systemLayout(bool ntFamily);

    // Every value is read into a buffer of this many bytes; a longer value is skipped.
    static constexpr DWORD ValueBufferBytes = 2000;

    // The names, or nothing when the service list itself cannot be opened. Keys and values
    // further down that cannot be opened or read are passed over.
    [[nodiscard]] static std::optional<std::vector<std::wstring>>
    friendlyNames(const Layout& layout);
};
