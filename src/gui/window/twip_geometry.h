#pragma once

#include <QRect>

#include <optional>

class QFont;
class QWidget;

// The parameter form is drawn in twips (1/1440 inch), the unit its layout was designed in.
// Each control placed this way carries its rectangle, relative to its frame, in the dynamic
// property "twips"; it is turned into pixels at the logical resolution of the control's screen.
//
// The layout was made for a 9 pt font. A larger desktop font scales the whole form with it,
// so that every caption and value keeps its room; at 9 pt and below the form keeps its own
// size and places. The screen's scale needs nothing here: Qt scales pixels and fonts alike.
class TwipGeometry
{
public:
    static constexpr const char* Property = "twips";
    static constexpr double DesignPointSize = 9.0;

    [[nodiscard]] static int toPixels(int twips, int logicalDpi, double scale = 1.0);

    // How much larger than its 9 pt self the font is: the greater of its line height's and
    // its average character width's growth, never below 1.
    [[nodiscard]] static double fontScale(const QFont& font);

    // The control's rectangle in twips, when it has one.
    [[nodiscard]] static std::optional<QRect> twipRect(const QWidget& widget);

    // Stores a new twip rectangle and places the control by it.
    static void setTwipRect(QWidget& widget, const QRect& twips);

    // Places the control by its twip rectangle, scaled for its font. A control that sits in
    // a layout keeps the layout's position and takes only the size.
    static void place(QWidget& widget);

    // Places every descendant of the container that has a twip rectangle.
    static void placeDescendants(QWidget& container);
};
