#pragma once

#include <QColor>

class QWidget;

// How the form shows a control whose value is not the one it was read with: bold text on a
// background tinted towards the palette's highlight. The tint is mixed from the palette in
// use, so it reads in a light and in a dark theme alike, and the bold type carries the mark
// without colour.
//
// Only the background roles and the font's weight are touched; the text colours that other
// behaviour sets (the greyed encryption key) stay as they are.
namespace ChangeMark {

void apply(QWidget* widget, bool marked);

// The background of a marked control: `base` moved part of the way towards `accent`.
[[nodiscard]] QColor tint(const QColor& base, const QColor& accent);

} // namespace ChangeMark
