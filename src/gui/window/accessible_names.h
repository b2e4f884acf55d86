#pragma once

class FormControls;
namespace Ui {
class MainWindow;
}

// What a screen reader says for each control of the main window. A field with a caption
// takes the caption's words ("Channel Number"); the boxes of an address or key say which
// byte they hold ("Destination address, byte 3 of 6"). A range hint names its field and
// reads its range, which its field also gives as its description.
namespace AccessibleNames {

void apply(Ui::MainWindow& ui, const FormControls& form);

} // namespace AccessibleNames
