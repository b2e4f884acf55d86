#include "core/rules/form_range_check.h"

#include "core/image/form_values.h"

#include <vector>

std::optional<FormRangeCheck::Violation> FormRangeCheck::firstViolation(const FormValues& values,
                                                                        int timeoutMinimum)
{
    using F = FieldRule::Field;
    struct Entry
    {
        F field;
        int index;
        const QString* text;
    };
    std::vector<Entry> entries{{F::RfChannel, -1, &values.rfChannel},
                               {F::TxRetries, -1, &values.txRetries},
                               {F::BroadcastAttempts, -1, &values.broadcastAttempts},
                               {F::SystemId, -1, &values.systemId}};
    for (int i = 0; i < int(values.destAddr.size()); ++i)
        entries.push_back({F::DestinationAddress, i, &values.destAddr.at(i)});
    for (int i = 0; i < int(values.key.size()); ++i)
        entries.push_back({F::EncryptionKey, i, &values.key.at(i)});
    if (values.znMode)
        entries.push_back({F::NodeNumber, -1, &values.nodeNumber});
    entries.push_back({F::InterfaceTimeout, -1, &values.interfaceTimeout});
    for (int k = 0; k < int(values.mac.size()); ++k) {
        if (values.mac.at(k).shown)
            entries.push_back({F::Mac, k, &values.mac.at(k).text});
    }

    for (const Entry& entry : entries) {
        const FieldRule& rule = FieldRule::of(entry.field);
        // An emptied box gets its text back on leaving (RestoreSaved); here there is none
        // to give back, so that is refused too.
        if (rule.checkLeave(*entry.text, timeoutMinimum).outcome !=
            FieldRule::LeaveVerdict::Outcome::Accept)
            return Violation{entry.field, entry.index, rule.messageText(timeoutMinimum)};
    }
    return std::nullopt;
}
