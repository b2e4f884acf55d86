/*
 * Attaches the form's behaviour once, when the window is built. Each line edit of a parameter that
 * has a rule gets the one shared FieldEditor, each entry with a hint box gets a RangeHint on its
 * first control, the MAC label gets its Control-click toggle, and the encryption check box drives
 * the key's colours. Every object is created with this object as parent, so they live as long as
 * it does.
 */
#include "gui/form/parameter_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "gui/form/control_key_tracker.h"
#include "gui/form/encryption_colours.h"
#include "gui/form/field_editor.h"
#include "gui/form/form_controls.h"
#include "gui/form/mac_edit_toggle.h"
#include "gui/form/range_hint.h"

ParameterForm::ParameterForm(const FormControls& form, const ProgramState& state, QWidget* window)
    : QObject(window)
{
    // Every box of a parameter with a rule is edited by that rule, and shows its range in
    // the hint inside it where it has one.
    auto* editor = new FieldEditor(state, this);
    for (const FormControls::Entry& entry : form.entries()) {
        if (!entry.parameter->rule)
            continue;
        for (QWidget* control : entry.controls) {
            if (auto* box = qobject_cast<QLineEdit*>(control))
                editor->attach(box, *entry.parameter->rule);
        }
        if (entry.hint)
            new RangeHint(entry.hint, qobject_cast<QLineEdit*>(entry.controls.constFirst()), this);
    }

    const QList<QLineEdit*> mac = form.controls<QLineEdit>("mac_address");
    auto* controlKeys = new ControlKeyTracker(window, this);
    // Exactly the first three MAC boxes are handed over, so the form must have at least three.
    new MacEditToggle(*controlKeys, form.at("mac_address").caption,
                      {mac.at(0), mac.at(1), mac.at(2)}, this);
    // The key's caption and all of its boxes are recoloured together from the one check box.
    new EncryptionColours(form.control<QCheckBox>("data_encryption"), form.at("key").caption,
                          form.controls<QLineEdit>("key"), this);
}
