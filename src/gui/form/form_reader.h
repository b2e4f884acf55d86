#pragma once

#include "core/image/form_values.h"

namespace Ui {
class MainWindow;
}

// Takes the parameter form's values out of the main window for the encoder, and afterwards
// does to the MAC entry boxes what an encode does to them.
class FormReader
{
public:
    [[nodiscard]] static FormValues read(const Ui::MainWindow& ui, bool multiBuild);

    // After a successful encode: empties the MAC boxes whose values went into the image and
    // hides all three, so that a value is written once and the boxes must be asked for again.
    static void settleMacEntries(Ui::MainWindow& ui, const FormValues& encoded);
};
