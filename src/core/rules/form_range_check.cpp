#include "core/rules/form_range_check.h"

#include "core/image/form_values.h"

#include <algorithm>
#include <vector>

std::optional<FormRangeCheck::Violation> FormRangeCheck::firstViolation(const FormValues& values,
                                                                        int timeoutMinimum)
{
    using Row = ParameterCatalogue::Row;
    using Format = ParameterCatalogue::Format;
    std::vector<const Row*> boxed;
    for (const Row& row : ParameterCatalogue::rows()) {
        if (row.rule && row.formParts)
            boxed.push_back(&row);
    }
    std::sort(boxed.begin(), boxed.end(),
              [](const Row* a, const Row* b) { return a->tabOrder < b->tabOrder; });

    for (const Row* row : boxed) {
        // The node number is written only with ZN mode on, a MAC box only while shown.
        if (row->format == Format::NodeNumber && !values.znMode)
            continue;
        const QStringList parts = row->formParts(values);
        for (int i = 0; i < parts.size(); ++i) {
            QString text = parts.at(i);
            if (row->format == Format::MacAddress) {
                if (!values.mac.at(i).shown)
                    continue;
                text = values.mac.at(i).text;
            }
            // An emptied box gets its text back on leaving (RestoreSaved); here there is none
            // to give back, so that is refused too.
            if (row->rule->checkLeave(text, timeoutMinimum).outcome !=
                FieldRule::LeaveVerdict::Outcome::Accept)
                return Violation{row, parts.size() > 1 ? i : -1,
                                 row->rule->messageText(timeoutMinimum)};
        }
    }
    return std::nullopt;
}
