// Fuzz target: the name of a network port (rfc2217://host:port, socket://host:port), as
// typed into [Ports], a manifest or --port.
//
// Input: the name, as UTF-8.
//
// Properties: a name that parses has a host and a port from 1 to 65535; its host holds no
// character that could turn it into another address (no '@', '/', '?', '#', blank or '%');
// the name the program writes for it parses to the same address; and whatever parses is
// recognised as a network name.

#include <QString>

#include <cstdint>

#include "fuzz_check.h"
#include "link/network_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    QString error;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(name, &error);
    if (!address) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(NetworkAddress::isNetworkName(name));
    FUZZ_CHECK(!address->host.isEmpty());
    FUZZ_CHECK(address->port >= 1);
    for (const QChar c : address->host)
        FUZZ_CHECK(c != QLatin1Char('@') && c != QLatin1Char('/') && c != QLatin1Char('?') &&
                   c != QLatin1Char('#') && c != QLatin1Char('%') && !c.isSpace());
    const std::optional<NetworkAddress> again = NetworkAddress::parse(address->name());
    FUZZ_CHECK(again && *again == *address);
    return 0;
}
