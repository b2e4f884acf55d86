#pragma once

class QLineEdit;

// A range hint ("Range: 16 - 47") is a small box lying over the right end of its field, so a
// click there lands in the hint. As soon as its text changes, typing goes on in the field
// itself, which then behaves as if entered (its text remembered and selected).
namespace RangeHint {

void passFocus(QLineEdit* hint, QLineEdit* field);

} // namespace RangeHint
