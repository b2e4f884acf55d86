/*
 * Builds the registry that the form code looks parameters up in. Each add takes a parameter name
 * and its controls, optionally followed by the caption label and then the range hint box.
 * AccessibleNames speaks the caption for single-control entries and describes the hint, and
 * PendingChanges and the decoders find controls here by name.
 */
#include "gui/window/form_control_map.h"

#include "ui_main_window.h"

namespace FormControlMap {

FormControls build(Ui::MainWindow& ui)
{
    FormControls c;
    c.add("rf_channel", {ui.RFChan1}, ui.Label35, ui.Text1);
    c.add("role", {ui.CS_Box2}, ui.CS_Label2);
    c.add("system_id", {ui.sys1}, ui.Label25, ui.Text4);
    c.add("destination_address",
          {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2, ui.Box_DestAddr_3,
           ui.Box_DestAddr_4, ui.Box_DestAddr_5},
          ui.Label7);
    c.add("key", {ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3, ui.DES_4, ui.DES_5, ui.DES_6}, ui.Label3);
    c.add("interface_baud_rate", {ui.KV_Baud_Comb_Box}, ui.Label6);
    // No caption: this box stays hidden behind the baud-rate list.
    c.add("interface_baud_divisor", {ui.KV_BaudBox0});
    c.add("interface_timeout", {ui.InterfaceTimeout_Box}, ui.Label2);
    c.add("tx_retries", {ui.TXRetries}, ui.Label4, ui.Text2);
    c.add("broadcast_attempts", {ui.BCastCount}, ui.Label5, ui.Text3);
    c.add("modem_mode", {ui.ModemMode_Check});
    c.add("parity", {ui.ParityEnable_Check});
    c.add("full_duplex", {ui.FullDuplex_Check});
    c.add("rts_enable", {ui.RTSEnabled_Check});
    c.add("data_encryption", {ui.DES_Check});
    // ZN mode and the node number box with its hint are the controls that ExtrasLayout shows or
    // hides.
    c.add("zn_mode", {ui.ZNMode_Check});
    c.add("node_number", {ui.Text5}, ui.Label8, ui.Text6);
    c.add("firmware_version", {ui.Firmware_Label});
    // Only three boxes, which AccessibleNames names as bytes 4 to 6 of the six.
    c.add("mac_address", {ui.MAC_0, ui.MAC_1, ui.MAC_2}, ui.MAC_Label);
    c.add("rf_delivery", {ui.Delivery_Label});
    return c;
}

} // namespace FormControlMap
