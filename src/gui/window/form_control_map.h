#pragma once

#include "gui/form/form_controls.h"

namespace Ui {
class MainWindow;
}

// The one place that ties the catalogue's parameters to the main window's controls by their
// names in the window's form.
namespace FormControlMap {

[[nodiscard]] FormControls build(Ui::MainWindow& ui);

} // namespace FormControlMap
