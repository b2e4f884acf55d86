#pragma once

#include <QString>
#include <QStringList>

struct FormValues;
class ParameterImage;

// The values that tell one radio from another on its network: the node number, which is the
// last byte of the MAC address, and the MAC bytes themselves. Written alike to several radios
// they would give the network duplicate addresses, so with several radios such a value is
// never taken from a source they share (one file, one command line): each radio keeps its
// own, unless a value is given for that radio alone (its manifest row).
class RadioIdentity
{
public:
    // Whether the parameter `name` (as set takes it) identifies one radio.
    [[nodiscard]] static bool identifiesRadio(const QString& name);

    // `values`, meant for several radios, with this radio's own identity put back in place of
    // the shared one; `ownNames` are the parameters given for this radio alone, which stay.
    static void keepOwn(FormValues& values, const ParameterImage& radio,
                        const QStringList& ownNames);
};
