// The registry walk behind the Windows port list, run against registry trees this program
// lays out itself in the real roots of the walk, inside a throw-away Wine prefix that
// tests/run_under_wine.sh makes for each run. Each case clears those roots, builds its keys and
// values, walks with the system's own layout and compares the names found.
//
// Built with the Windows cross-compiler (no Qt for Windows here), so it reports on stdout and
// in its exit status rather than through Qt Test.

#include "win32/registry_walk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Value
{
    std::wstring name;
    DWORD type;
    std::vector<BYTE> bytes;
};

struct Key
{
    HKEY root;
    std::wstring path;
    std::vector<Value> values;
};

using Tree = std::vector<Key>;
using Names = std::vector<std::wstring>;

// A text value of exactly these characters, no terminating zero added.
Value rawText(const std::wstring& name, const std::wstring& characters, DWORD type = REG_SZ)
{
    const auto* first = reinterpret_cast<const BYTE*>(characters.data());
    return {name, type, {first, first + characters.size() * sizeof(wchar_t)}};
}

// A text value as Windows stores one: with its terminating zero.
Value text(const std::wstring& name, const std::wstring& characters)
{
    return rawText(name, characters + L'\0');
}

Value dword(const std::wstring& name, DWORD number)
{
    const auto* first = reinterpret_cast<const BYTE*>(&number);
    return {name, REG_DWORD, {first, first + sizeof(number)}};
}

Value qword(const std::wstring& name, unsigned long long number)
{
    const auto* first = reinterpret_cast<const BYTE*>(&number);
    return {name, REG_QWORD, {first, first + sizeof(number)}};
}

// A name of exactly `length` characters that carries the port marker.
std::wstring longName(const std::wstring& marker, std::size_t length)
{
    std::wstring name = marker + L' ';
    name.resize(length, L'x');
    return name;
}

// The NT family: services under HKLM\SYSTEM\ControlSet001\Services, devices under
// HKLM\SYSTEM\ControlSet001\Enum.
const std::wstring ServiceList = L"SYSTEM\\ControlSet001\\Services";
const std::wstring NtDevices = L"SYSTEM\\ControlSet001\\Enum\\";

// A service's device list as Windows writes it: "Count", then "0", "1", ...
Key service(const std::wstring& name, const std::vector<std::wstring>& paths)
{
    Key key{HKEY_LOCAL_MACHINE,
            ServiceList + L"\\" + name + L"\\Enum",
            {dword(L"Count", static_cast<DWORD>(paths.size()))}};
    for (std::size_t i = 0; i < paths.size(); ++i)
        key.values.push_back(text(std::to_wstring(i), paths[i]));
    return key;
}

Key serviceKey(const std::wstring& name, std::vector<Value> values)
{
    return {HKEY_LOCAL_MACHINE, ServiceList + L"\\" + name + L"\\Enum", std::move(values)};
}

Key ntDevice(const std::wstring& path, const std::wstring& friendlyName)
{
    return {HKEY_LOCAL_MACHINE, NtDevices + path, {text(L"FriendlyName", friendlyName)}};
}

// The older family: device nodes under HKEY_DYN_DATA\Config Manager\Enum, each naming its
// device in "HardWareKey", devices under HKLM\Enum.
const std::wstring NodeList = L"Config Manager\\Enum";

Key node(const std::wstring& name, std::vector<Value> values)
{
    return {HKEY_DYN_DATA, NodeList + L"\\" + name, std::move(values)};
}

Key oldDevice(const std::wstring& path, std::vector<Value> values)
{
    return {HKEY_LOCAL_MACHINE, L"Enum\\" + path, std::move(values)};
}

struct Case
{
    const char* name;
    bool ntFamily;
    Tree tree;
    std::optional<Names> expected; // nothing: the catalogue cannot be opened
};

std::vector<Case> cases()
{
    const std::wstring com1 = L"ACPI\\PNP0501\\1";
    const std::wstring com2 = L"ACPI\\PNP0501\\2";
    const std::wstring arduino = L"USB\\VID_2341&PID_0043\\75833353035351F0E0A1";
    const std::wstring ftdi = L"FTDIBUS\\VID_0403+PID_6001+A1B2C3DA\\0000";
    const std::wstring disk = L"SCSI\\Disk&Ven_WDC&Prod_WD10EZEX\\4&2b2a1c3e&0&000000";
    const std::wstring bios = L"BIOS\\*PNP0501\\0C24";
    const std::wstring prolific = L"USB\\VID_067B&PID_2303\\0000";

    // Just under, at and just over the value buffer of 2000 bytes (two bytes a character).
    const std::wstring fits = longName(L"Fits (COM3)", 999);         // + zero = 2000 bytes
    const std::wstring tooLong = longName(L"Too long (COM4)", 1000); // + zero = 2002 bytes
    // Stored without its zero: taken whole. (Wine wants room for a zero it adds itself, so
    // 1000 characters stored bare do not fit here; Windows is not asked to agree.)
    const std::wstring bare = longName(L"Bare (COM5)", 999);

    return {
        {"NT: no service list", true, {}, std::nullopt},
        {"NT: empty service list", true, {{HKEY_LOCAL_MACHINE, ServiceList, {}}}, Names{}},
        {"NT: several drivers and services, serial or not",
         true,
         {service(L"Serial", {com1, com2}),
          service(L"usbser", {arduino}),
          service(L"FTDIBUS", {ftdi}),
          service(L"disk", {disk}),
          {HKEY_LOCAL_MACHINE, ServiceList + L"\\Tcpip\\Parameters", {}},
          ntDevice(com1, L"Communications Port (COM1)"),
          ntDevice(com2, L"Communications Port (COM2)"),
          ntDevice(arduino, L"Arduino Uno (COM5)"),
          ntDevice(ftdi, L"USB Serial Port (COM12)"),
          ntDevice(disk, L"WDC WD10EZEX-08WN4A0")},
         Names{L"Communications Port (COM1)", L"Communications Port (COM2)", L"Arduino Uno (COM5)",
               L"USB Serial Port (COM12)", L"WDC WD10EZEX-08WN4A0"}},
        {"NT: device keys lie under the device prefix, not the older family's",
         true,
         {service(L"Serial", {com1}), ntDevice(com1, L"Communications Port (COM1)"),
          oldDevice(com1, {text(L"FriendlyName", L"Older family's key (COM7)")})},
         Names{L"Communications Port (COM1)"}},
        {"NT: missing keys and values on the way",
         true,
         {// "1" is missing between two devices that are there.
          serviceKey(L"Serial", {dword(L"Count", 3), text(L"0", com1), text(L"2", com2)}),
          ntDevice(com1, L"Communications Port (COM1)"),
          ntDevice(com2, L"Communications Port (COM2)"),
          // No "Count": no devices, whatever else the key holds.
          serviceKey(L"NoCount", {text(L"0", arduino)}),
          // "Count" too wide to be the 4-byte number.
          serviceKey(L"WideCount", {qword(L"Count", 1), text(L"0", arduino)}),
          ntDevice(arduino, L"Arduino Uno (COM5)"),
          // A device path whose key is not there.
          service(L"Gone", {L"USB\\VID_1A86&PID_7523\\5&1"}),
          // A device key without "FriendlyName", and one whose name is not text.
          service(L"Nameless", {ftdi, disk}),
          {HKEY_LOCAL_MACHINE, NtDevices + ftdi, {text(L"DeviceDesc", L"USB Serial Port")}},
          {HKEY_LOCAL_MACHINE, NtDevices + disk, {dword(L"FriendlyName", 7)}},
          // A service without a device list.
          {HKEY_LOCAL_MACHINE, ServiceList + L"\\Beep", {text(L"DisplayName", L"Beep")}}},
         Names{L"Communications Port (COM1)", L"Communications Port (COM2)"}},
        {"NT: only the first byte of Count counts",
         true,
         {serviceKey(L"Serial", {dword(L"Count", 0x0102), text(L"0", com1), text(L"1", com2),
                                 text(L"2", arduino)}),
          ntDevice(com1, L"Communications Port (COM1)"),
          ntDevice(com2, L"Communications Port (COM2)"), ntDevice(arduino, L"Arduino Uno (COM5)")},
         Names{L"Communications Port (COM1)", L"Communications Port (COM2)"}},
        {"NT: values at and over the 2000-byte buffer, texts cut at their first zero",
         true,
         {service(L"Serial", {com1, com2, arduino, ftdi, disk}),
          ntDevice(com1, fits),
          ntDevice(com2, tooLong),
          {HKEY_LOCAL_MACHINE, NtDevices + arduino, {rawText(L"FriendlyName", bare)}},
          {HKEY_LOCAL_MACHINE,
           NtDevices + ftdi,
           {rawText(L"FriendlyName", std::wstring(L"Port (COM7)\0Left over (COM8)", 28) + L'\0')}},
          {HKEY_LOCAL_MACHINE,
           NtDevices + disk,
           {rawText(L"FriendlyName", L"Expandable (COM9)", REG_EXPAND_SZ)}}},
         Names{fits, bare, L"Port (COM7)", L"Expandable (COM9)"}},
        {"NT: names, services and device paths beyond ASCII",
         true,
         {service(L"Dienst-Ü", {L"USB\\VID_0403&PID_6001\\Gerät-β"}),
          ntDevice(L"USB\\VID_0403&PID_6001\\Gerät-β", L"USB-Seriell-Gerät für Übertragung (COM4)"),
          service(L"usbser", {com1, com2, arduino}),
          ntDevice(com1, L"Последовательный порт (COM6)"), ntDevice(com2, L"シリアルポート (COM8)"),
          ntDevice(arduino, L"Funk \U0001F4E1 Modem (COM9)")},
         Names{L"USB-Seriell-Gerät für Übertragung (COM4)", L"Последовательный порт (COM6)",
               L"シリアルポート (COM8)", L"Funk \U0001F4E1 Modem (COM9)"}},
        {"NT: the older family's catalogue is not read",
         true,
         {node(L"C29A3B20", {text(L"HardWareKey", bios)}),
          oldDevice(bios, {text(L"FriendlyName", L"Communications Port (COM1)")})},
         std::nullopt},

        {"older: no device-node list",
         false,
         {service(L"Serial", {com1}), ntDevice(com1, L"Communications Port (COM1)")},
         std::nullopt},
        {"older: device nodes, present, partial and missing",
         false,
         {node(L"C29A3B20", {text(L"HardWareKey", bios)}),
          oldDevice(bios, {text(L"FriendlyName", L"Communications Port (COM1)")}),
          node(L"C29A4F10", {text(L"HardWareKey", prolific), dword(L"Status", 0x0180200A)}),
          oldDevice(prolific, {text(L"FriendlyName", L"Prolific USB-to-Serial Comm Port (COM3)")}),
          node(L"C29A5000", {text(L"HardWareKey", L"SERENUM\\MDM1234\\0001")}),
          oldDevice(L"SERENUM\\MDM1234\\0001",
                    {text(L"FriendlyName", L"Modem für Faxgeräte (COM2)")}),
          // A node without "HardWareKey", but with a device list as the NT family keeps one.
          node(L"C29A6000", {dword(L"Count", 1), text(L"0", com2)}),
          node(L"C29A6000\\Enum", {dword(L"Count", 1), text(L"0", com2)}),
          oldDevice(com2, {text(L"FriendlyName", L"NT-style list (COM8)")}),
          // A device key that is not there, and one without "FriendlyName".
          node(L"C29A7000", {text(L"HardWareKey", L"ROOT\\*PNP0C01\\0000")}),
          node(L"C29A8000", {text(L"HardWareKey", L"ROOT\\PCI\\0000")}),
          oldDevice(L"ROOT\\PCI\\0000", {text(L"DeviceDesc", L"PCI bus")}),
          // The same path under the NT family's device prefix is not looked at.
          ntDevice(bios, L"NT family's key (COM9)")},
         Names{L"Communications Port (COM1)", L"Prolific USB-to-Serial Comm Port (COM3)",
               L"Modem für Faxgeräte (COM2)"}},
        {"older: values at and over the 2000-byte buffer",
         false,
         {node(L"A", {text(L"HardWareKey", bios)}), oldDevice(bios, {text(L"FriendlyName", fits)}),
          node(L"B", {text(L"HardWareKey", prolific)}),
          oldDevice(prolific, {text(L"FriendlyName", tooLong)}),
          node(L"C", {text(L"HardWareKey", longName(L"ROOT\\PORTS", 1000))})},
         Names{fits}},
    };
}

// Removes everything the cases lay out; a fresh Wine prefix holds none of these keys.
bool clearRoots()
{
    for (const auto& [root, path] :
         {std::pair{HKEY_LOCAL_MACHINE, L"SYSTEM\\ControlSet001"},
          std::pair{HKEY_LOCAL_MACHINE, L"Enum"}, std::pair{HKEY_DYN_DATA, L"Config Manager"}}) {
        const LSTATUS status = RegDeleteTreeW(root, path);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return false;
    }
    return true;
}

bool build(const Tree& tree, std::string& error)
{
    for (const Key& key : tree) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(key.root, key.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                            nullptr) != ERROR_SUCCESS) {
            error = "cannot create a key of the tree";
            return false;
        }
        for (const Value& value : key.values) {
            if (RegSetValueExW(handle, value.name.c_str(), 0, value.type, value.bytes.data(),
                               static_cast<DWORD>(value.bytes.size())) != ERROR_SUCCESS) {
                error = "cannot set a value of the tree";
                RegCloseKey(handle);
                return false;
            }
        }
        RegCloseKey(handle);
    }
    return true;
}

std::string utf8(const std::wstring& wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::string describe(const std::optional<Names>& names)
{
    if (!names)
        return "the catalogue cannot be opened";
    std::string text = std::to_string(names->size()) + " name(s)";
    for (const std::wstring& name : *names) {
        const std::string shown = utf8(name);
        text += "\n      \"" + (shown.size() > 60 ? shown.substr(0, 60) + "...\" (" +
                                                        std::to_string(name.size()) + " chars)"
                                                  : shown + "\"");
    }
    return text;
}

// The walk may deliver names in any order; the port list's rule for duplicates decides.
std::optional<Names> sorted(std::optional<Names> names)
{
    if (names)
        std::sort(names->begin(), names->end());
    return names;
}

bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

int main(int argc, char** argv)
{
    // The cases delete and rewrite keys of the machine's own registry: only ever in a Wine
    // prefix made for the purpose.
    if (argc != 2 || std::strcmp(argv[1], "--throwaway-prefix") != 0 || !runsUnderWine()) {
        std::fprintf(stderr, "usage: wine test_registry_walk.exe --throwaway-prefix\n"
                             "Rewrites the registry's device catalogue: run it only under Wine,\n"
                             "in a prefix of its own (tests/run_under_wine.sh makes one).\n");
        return 2;
    }

    int failed = 0;
    const std::vector<Case> all = cases();
    for (const Case& test : all) {
        std::string error;
        if (!clearRoots() || !build(test.tree, error)) {
            std::printf("FAIL %s: %s\n", test.name,
                        error.empty() ? "cannot clear the registry" : error.c_str());
            ++failed;
            continue;
        }
        const auto found =
            sorted(RegistryWalk::friendlyNames(RegistryWalk::systemLayout(test.ntFamily)));
        const auto expected = sorted(test.expected);
        if (found == expected) {
            std::printf("ok   %s\n", test.name);
        } else {
            std::printf("FAIL %s\n  expected %s\n  found    %s\n", test.name,
                        describe(expected).c_str(), describe(found).c_str());
            ++failed;
        }
    }
    clearRoots();
    std::printf("%d of %zu cases passed\n", static_cast<int>(all.size()) - failed, all.size());
    return failed == 0 ? 0 : 1;
}
