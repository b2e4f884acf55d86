#include "gui/window/accessible_names.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <utility>

#include "gui/form/form_controls.h"
#include "ui_main_window.h"

namespace {

// "Channel &Number:" -> "Channel Number": the caption as it is read, without its access key
// marker and colon.
QString spoken(const QLabel* caption)
{
    QString text = caption->text();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

void nameBytes(const QList<QLineEdit*>& boxes, const QString& what, int first, int count)
{
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setAccessibleName(
            QCoreApplication::translate("AccessibleNames", "%1, byte %2 of %3")
                .arg(what)
                .arg(first + i)
                .arg(count));
}

void describeHint(QLineEdit* hint, QLineEdit* field)
{
    hint->setAccessibleName(
        QCoreApplication::translate("AccessibleNames", "%1, range").arg(field->accessibleName()));
    hint->setAccessibleDescription(hint->text());
    field->setAccessibleDescription(hint->text());
}

} // namespace

void AccessibleNames::apply(Ui::MainWindow& ui, const FormControls& form)
{
    const std::pair<QWidget*, QLabel*> captioned[]{
        {ui.Settings_Port_Box2, ui.Label13},
        {ui.Settings_Baud_Box2, ui.Label12},
        {ui.Combo2, ui.Label14},
    };
    for (const auto& [field, caption] : captioned)
        field->setAccessibleName(spoken(caption));
    // A parameter of one box or list says its caption; its range hint, its range.
    for (const FormControls::Entry& entry : form.entries()) {
        if (entry.caption && entry.controls.size() == 1)
            entry.controls.constFirst()->setAccessibleName(spoken(entry.caption));
    }

    auto tr = [](const char* text) { return QCoreApplication::translate("AccessibleNames", text); };
    nameBytes(form.controls<QLineEdit>("destination_address"), tr("Destination address"), 1, 6);
    nameBytes(form.controls<QLineEdit>("key"), tr("Data encryption key"), 1, 7);
    // The boxes take the last three of the six bytes of the MAC address.
    nameBytes(form.controls<QLineEdit>("mac_address"), tr("MAC address"), 4, 6);
    // Never shown, but present: the interface baud divisor behind the baud-rate list.
    ui.KV_BaudBox0->setAccessibleName(tr("Interface baud divisor"));
    ui.KV_BaudBox0->lineEdit()->setAccessibleName(ui.KV_BaudBox0->accessibleName());

    for (const FormControls::Entry& entry : form.entries()) {
        if (entry.hint)
            describeHint(entry.hint, qobject_cast<QLineEdit*>(entry.controls.constFirst()));
    }
}
