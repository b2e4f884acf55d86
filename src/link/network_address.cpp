#include "link/network_address.h"

#include <QHostAddress>

#include <algorithm>

namespace {

const QLatin1String Rfc2217Scheme("rfc2217://");
const QLatin1String RawTcpScheme("socket://");

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Stores the reason only when the caller passed a place for it; parse ignores the false it returns
// and returns nullopt itself.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// A host name as DNS spells it: letters, digits, hyphens and dots, labels of 1 to 63.
bool isHostName(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString& label = labels.at(i);
        // A trailing dot (an absolute name) leaves one empty label at the end.
        if (label.isEmpty() && i == labels.size() - 1 && i > 0)
            continue;
        // Empty labels at the start or in the middle ("a..b") fail here, and so does a lone ".",
        // whose first label is empty.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            if (!(isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')))
                return false;
        }
    }
    return true;
}

} // namespace

bool NetworkAddress::isNetworkName(const QString& name)
{
    return name.startsWith(Rfc2217Scheme, Qt::CaseInsensitive) ||
           name.startsWith(RawTcpScheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString& name, QString* error)
{
    NetworkAddress address;
    QString rest;
    if (name.startsWith(Rfc2217Scheme, Qt::CaseInsensitive)) {
        address.kind = Kind::Rfc2217;
        rest = name.mid(Rfc2217Scheme.size());
    } else if (name.startsWith(RawTcpScheme, Qt::CaseInsensitive)) {
        address.kind = Kind::RawTcp;
        rest = name.mid(RawTcpScheme.size());
    } else {
        fail(error,
             tr("%1 is not a network port: it starts with rfc2217:// or socket://.").arg(name));
        return std::nullopt;
    }
    // One trailing slash is how some tools write it; anything after it is not ours to guess.
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);

    const QString form = tr("%1: a network port is written rfc2217://host:port or "
                            "socket://host:port (an IPv6 address in brackets).")
                             .arg(name);
    QString portText;
    // "[::1]:4001" gives close = 4, host "::1" and port text "4001"; a missing ']', or anything
    // but ':' right after it, makes the name malformed.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":")) {
            fail(error, form);
            return std::nullopt;
        }
        address.host = rest.mid(1, close - 1);
        portText = rest.mid(close + 2);
        const QHostAddress ip(address.host);
        // The bracketed host must consist only of hex digits, colons and dots, parse as an IPv6
        // address and have no '%' suffix; an IPv4 address in brackets fails the protocol test.
        const bool ipv6Characters =
            std::all_of(address.host.cbegin(), address.host.cend(), [](QChar c) {
                return isAsciiDigit(c) || c == QLatin1Char(':') || c == QLatin1Char('.') ||
                       (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
            });
        if (!ipv6Characters || ip.isNull() || ip.protocol() != QAbstractSocket::IPv6Protocol ||
            address.host.contains(QLatin1Char('%'))) {
            fail(error, tr("%1: %2 is not an IPv6 address.").arg(name, address.host));
            return std::nullopt;
        }
    } else {
        // Without brackets exactly one colon is allowed, so an unbracketed IPv6 address such as
        // "::1:4001" is refused as malformed instead of being split at a guess.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0 || rest.indexOf(QLatin1Char(':')) != colon) {
            fail(error, form);
            return std::nullopt;
        }
        address.host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (!isHostName(address.host)) {
            fail(error, tr("%1: \"%2\" is neither a host name nor an IPv4 address.")
                            .arg(name, address.host));
            return std::nullopt;
        }
    }

    bool ok = false;
    // Only plain decimal digits count, so a sign or spaces are refused whatever toUInt makes of
    // them; "0" and "70000" fail the range check.
    const uint port = portText.toUInt(&ok, 10);
    const bool digitsOnly =
        !portText.isEmpty() && std::all_of(portText.cbegin(), portText.cend(), isAsciiDigit);
    if (!ok || !digitsOnly || port < 1 || port > 65535) {
        fail(error, tr("%1: the TCP port must be a number from 1 to 65535.").arg(name));
        return std::nullopt;
    }
    address.port = quint16(port);
    return address;
}

QString NetworkAddress::server() const
{
    // A host with a colon can only be IPv6 after parse, so it is bracketed again: host "::1" with
    // port 4001 gives "[::1]:4001".
    const QString host =
        this->host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(this->host) : this->host;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString NetworkAddress::name() const
{
    return (kind == Kind::Rfc2217 ? Rfc2217Scheme : RawTcpScheme) + server();
}
