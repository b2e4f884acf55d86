/*
 * Switches the main window's form between ExtrasLayout's two columns by editing the twip
 * rectangles TwipGeometry keeps for each widget, then writing them back.
 */
#include "gui/window/extras_layout.h"

#include "gui/window/twip_geometry.h"
#include "ui_main_window.h"

namespace {

void setTop(QWidget& widget, int top)
{
    // A widget without a stored twip rectangle starts from an empty one, so only its top is set.
    QRect twips = TwipGeometry::twipRect(widget).value_or(QRect());
    twips.moveTop(top);
    TwipGeometry::setTwipRect(widget, twips);
}

void setHeight(QWidget& widget, int height)
{
    QRect twips = TwipGeometry::twipRect(widget).value_or(QRect());
    twips.setHeight(height);
    TwipGeometry::setTwipRect(widget, twips);
}

} // namespace

void ExtrasLayout::apply(Ui::MainWindow& ui, bool extrasShown)
{
    const Column& c = column(extrasShown);
    setHeight(*ui.Frame19, c.frame19Height);
    ui.ZNMode_Check->setVisible(c.extrasShown);
    setHeight(*ui.Frame1_0, c.frame1Height);
    ui.Text5->setVisible(c.extrasShown);
    ui.Text6->setVisible(c.extrasShown);
    setTop(*ui.Delivery_Label, c.deliveryTop);
    setTop(*ui.Firmware_Label, c.firmwareTop);
    setTop(*ui.MAC_Label, c.macLabelTop);
    setTop(*ui.Command2, c.showDefaultsTop);
    // The three MAC boxes share one row and move together.
    for (QLineEdit* box : {ui.MAC_0, ui.MAC_1, ui.MAC_2})
        setTop(*box, c.macTop);
}
