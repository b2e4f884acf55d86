#pragma once

namespace Ui {
class MainWindow;
}

// Showing the extra settings (node number and ZN mode) makes room for one more row in the
// parameter form: the two frames grow, and what lies below that row moves down. Positions are
// in twips relative to the containing frame.
class ExtrasLayout
{
public:
    struct Column
    {
        bool extrasShown;
        int frame19Height;
        int frame1Height;
        int deliveryTop;
        int firmwareTop;
        int macLabelTop;
        int showDefaultsTop;
        int macTop;
    };

    static constexpr Column Shown{true, 3615, 1815, 2840, 3080, 3320, 2240, 3230};
    static constexpr Column Hidden{false, 3255, 1575, 2520, 2760, 3000, 1920, 2910};

    [[nodiscard]] static const Column& column(bool extrasShown)
    {
        return extrasShown ? Shown : Hidden;
    }

    // Applies one column to the window, row by row from the top.
    static void apply(Ui::MainWindow& ui, bool extrasShown);
};
