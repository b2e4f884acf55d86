#pragma once

#include <QString>

#include <optional>

#include "core/image/parameter_catalogue.h"

struct FormValues;

// The last check before a form goes to the radio: every numeric field against its own range,
// as its box checks it when the focus leaves it. A value can miss that check (a program set
// the text, or the focus left in a way that ran no check), and the encoder only asks for a
// byte; this keeps a channel of 5 or a time-out below the rate's minimum off the radio.
//
// The window's Write Radio and qdm-cli's write and set share it.
class FormRangeCheck
{
public:
    struct Violation
    {
        const ParameterCatalogue::Row* parameter = nullptr;
        int index = -1;  // the box within its group; -1 for a single box
        QString message; // the field's own message, as its box shows it
    };

    // The first field, in the window's tab order, whose text its box would not accept on
    // leaving; an empty box counts too, except an empty MAC box. The node number counts only
    // with ZN mode on and a MAC box only while shown, as only then are they written.
    [[nodiscard]] static std::optional<Violation> firstViolation(const FormValues& values,
                                                                 int timeoutMinimum);
};
