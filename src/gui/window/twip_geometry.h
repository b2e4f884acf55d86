#pragma once

#include <QRect>

#include <optional>

class QWidget;

// The parameter form is drawn in twips (1/1440 inch), the unit its layout was designed in.
// Each control placed this way carries its rectangle, relative to its frame, in the dynamic
// property "twips"; it is turned into pixels at the logical resolution of the control's screen.
class TwipGeometry
{
public:
    static constexpr const char* Property = "twips";

    [[nodiscard]] static int toPixels(int twips, int logicalDpi);

    // The control's rectangle in twips, when it has one.
    [[nodiscard]] static std::optional<QRect> twipRect(const QWidget& widget);

    // Stores a new twip rectangle and places the control by it.
    static void setTwipRect(QWidget& widget, const QRect& twips);

    // Places the control by its twip rectangle. A control that sits in a layout keeps the
    // layout's position and takes only the size.
    static void place(QWidget& widget);

    // Places every descendant of the container that has a twip rectangle.
    static void placeDescendants(QWidget& container);
};
