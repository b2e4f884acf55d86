#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// A radio behind a serial device server, named as serial tools name such ports:
//   rfc2217://host:port  Telnet with the COM-PORT-OPTION: the program sets the remote line;
//   socket://host:port   a raw TCP pipe to a line whose settings are fixed on the server.
// The host is a name, an IPv4 address or an IPv6 address in brackets ("[::1]"). Nothing else
// may follow the port: no path, no user, no query, so that the name says exactly which
// address is contacted and nothing more.
class NetworkAddress
{
    Q_DECLARE_TR_FUNCTIONS(NetworkAddress)

public:
    enum class Kind
    {
        Rfc2217,
        RawTcp
    };

    Kind kind = Kind::Rfc2217;
    QString host; // without brackets: "::1", "10.0.0.5", "radio-shed.local"
    quint16 port = 0;

    // Whether `name` is meant as a network port (it starts with one of the two schemes),
    // whether or not the rest of it is right.
    [[nodiscard]] static bool isNetworkName(const QString& name);
    // The address `name` gives; nothing, with `error` saying why, when it is malformed.
    [[nodiscard]] static std::optional<NetworkAddress> parse(const QString& name,
                                                             QString* error = nullptr);

    // "rfc2217://[::1]:4001", the name as this program writes it.
    [[nodiscard]] QString name() const;
    // "[::1]:4001": the server, whichever way it is spoken to; the port lock belongs to it.
    [[nodiscard]] QString server() const;

    friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};
