#include "gui/form/parameter_form.h"

#include "gui/form/control_key_tracker.h"
#include "gui/form/encryption_colours.h"
#include "gui/form/field_editor.h"
#include "gui/form/mac_edit_toggle.h"
#include "gui/form/range_hint.h"
#include "ui_main_window.h"

ParameterForm::ParameterForm(Ui::MainWindow& ui, const ProgramState& state, QWidget* window)
    : QObject(window)
{
    using F = FieldRule::Field;
    auto* editor = new FieldEditor(state, this);
    editor->attach(ui.RFChan1, F::RfChannel);
    editor->attach(ui.TXRetries, F::TxRetries);
    editor->attach(ui.BCastCount, F::BroadcastAttempts);
    editor->attach(ui.sys1, F::SystemId);
    editor->attach(ui.Text5, F::NodeNumber);
    editor->attach(ui.InterfaceTimeout_Box, F::InterfaceTimeout);
    const QList<QLineEdit*> key{ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3,
                                ui.DES_4, ui.DES_5, ui.DES_6};
    for (QLineEdit* box : key)
        editor->attach(box, F::EncryptionKey);
    for (QLineEdit* box : {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                           ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5})
        editor->attach(box, F::DestinationAddress);
    const std::array<QLineEdit*, 3> mac{ui.MAC_0, ui.MAC_1, ui.MAC_2};
    for (QLineEdit* box : mac)
        editor->attach(box, F::Mac);

    auto* controlKeys = new ControlKeyTracker(window, this);
    new MacEditToggle(*controlKeys, ui.MAC_Label, mac, this);
    new EncryptionColours(ui.DES_Check, ui.Label3, key, this);

    new RangeHint(ui.Text1, ui.RFChan1, this);
    new RangeHint(ui.Text2, ui.TXRetries, this);
    new RangeHint(ui.Text3, ui.BCastCount, this);
    new RangeHint(ui.Text4, ui.sys1, this);
    new RangeHint(ui.Text6, ui.Text5, this);
}
