/*
 * Turns the form's controls into a FormValues for the encoder. Each catalogue row with a putParts
 * function gets its controls' parts as strings, in control order; the role is taken as a list
 * index instead, and the MAC bytes are taken with whether each box is shown. After an encode,
 * settleMacEntries uses the same MAC boxes, looked up by name, to put them away.
 */
#include "gui/form/form_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "core/image/image_encoder.h"
#include "gui/form/form_controls.h"

namespace {

using Format = ParameterCatalogue::Format;

// A control's part of its parameter's value, in the catalogue's words.
QString partOf(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    // A check box gives the catalogue's on/off word, so putParts can parse every part as text.
    if (const auto* check = qobject_cast<const QCheckBox*>(control))
        return ParameterCatalogue::onOff(check->isChecked());
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    // Any other kind of control gives an empty part.
    return {};
}

} // namespace

FormValues FormReader::read(const FormControls& form, bool multiBuild)
{
    FormValues v;
    for (const FormControls::Entry& entry : form.entries()) {
        const ParameterCatalogue::Row& row = *entry.parameter;
        // A row without putParts has nowhere to put its value, so its controls are not read.
        if (!row.putParts)
            continue;
        switch (row.format) {
        case Format::Role:
            // The index is -1 when nothing is selected, and is passed on as it is.
            v.roleIndex =
                qobject_cast<const QComboBox*>(entry.controls.constFirst())->currentIndex();
            break;
        case Format::MacAddress:
            // A box counts as shown by its own flag, whether or not the window is on screen.
            for (int k = 0; k < entry.controls.size(); ++k) {
                const QWidget* box = entry.controls.at(k);
                v.mac.at(k) = {partOf(box), !box->isHidden()};
            }
            break;
        default: {
            QStringList parts;
            for (const QWidget* control : entry.controls)
                parts.append(partOf(control));
            row.putParts(v, parts);
            break;
        }
        }
    }
    // The build flag comes from the caller, not from any control.
    v.multiBuild = multiBuild;
    return v;
}

void FormReader::settleMacEntries(const FormControls& form, const FormValues& encoded)
{
    const QList<QLineEdit*> mac = form.controls<QLineEdit>("mac_address");
    for (std::size_t k = 0; k < encoded.mac.size(); ++k) {
        // Only boxes whose entry the encoder takes are emptied; the loop runs over encoded.mac's
        // size, so the form needs at least that many MAC boxes.
        if (ImageEncoder::takesMacEntry(encoded.mac.at(k)))
            mac.at(qsizetype(k))->clear();
        mac.at(qsizetype(k))->hide();
    }
}
