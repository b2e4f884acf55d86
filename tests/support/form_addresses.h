#pragma once

#include <QSet>

#include "core/image/image_layout.h"

// The image addresses the parameter form writes. Every other address must reach the radio
// as the radio itself holds it. With the MAC entries, the three MAC bytes the form may
// overwrite (the last of them is also the node number) count as the form's too.
[[nodiscard]] inline QSet<int> formAddresses(bool withMacEntries)
{
    namespace L = ImageLayout;
    QSet<int> owned{L::BitTime,   L::RfChannel,
                    L::Role,      L::BaudDivisor,
                    L::Reserved,  L::OptionsA,
                    L::TxRetries, L::BroadcastAttempts,
                    L::OptionsB,  L::InterfaceTimeout,
                    L::ModemMode, L::ParityEnable,
                    L::SystemId,  L::ZnMode};
    for (int i = 0; i < L::DestAddrLength; ++i)
        owned.insert(L::DestAddrStart + i);
    for (int i = 0; i < L::KeyLength; ++i)
        owned.insert(L::KeyStart + i);
    if (withMacEntries) {
        for (int a = L::MacEntryStart; a < L::MacStart + L::MacLength; ++a)
            owned.insert(a);
    }
    return owned;
}
