#pragma once

#include <QPalette>

// A dark palette of the kind a dark desktop theme gives Qt programs (dark window and base,
// light text, grey disabled text), to be used with the Fusion style. The screenshot tool
// makes the dark screenshot with it, and the tests check that every text stays readable.
namespace DarkPalette {

[[nodiscard]] QPalette make();

} // namespace DarkPalette
