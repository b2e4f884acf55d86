#pragma once

#include "core/image/form_values.h"

class FormControls;

// Takes the parameter form's values out of its controls for the encoder, and afterwards does
// to the MAC entry boxes what an encode does to them.
class FormReader
{
public:
    [[nodiscard]] static FormValues read(const FormControls& form, bool multiBuild);

    // After a successful encode: empties the MAC boxes whose values went into the image and
    // hides all three, so that a value is written once and the boxes must be asked for again.
    static void settleMacEntries(const FormControls& form, const FormValues& encoded);
};
