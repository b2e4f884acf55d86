#include "gui/window/accessible_names.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <utility>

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

void AccessibleNames::apply(Ui::MainWindow& ui)
{
    const std::pair<QWidget*, QLabel*> captioned[]{
        {ui.Settings_Port_Box2, ui.Label13},
        {ui.Settings_Baud_Box2, ui.Label12},
        {ui.Combo2, ui.Label14},
        {ui.RFChan1, ui.Label35},
        {ui.TXRetries, ui.Label4},
        {ui.BCastCount, ui.Label5},
        {ui.sys1, ui.Label25},
        {ui.KV_Baud_Comb_Box, ui.Label6},
        {ui.InterfaceTimeout_Box, ui.Label2},
        {ui.CS_Box2, ui.CS_Label2},
        {ui.Text5, ui.Label8},
    };
    for (const auto& [field, caption] : captioned)
        field->setAccessibleName(spoken(caption));

    auto tr = [](const char* text) { return QCoreApplication::translate("AccessibleNames", text); };
    nameBytes({ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2, ui.Box_DestAddr_3,
               ui.Box_DestAddr_4, ui.Box_DestAddr_5},
              tr("Destination address"), 1, 6);
    nameBytes({ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3, ui.DES_4, ui.DES_5, ui.DES_6},
              tr("Data encryption key"), 1, 7);
    // The boxes take the last three of the six bytes of the MAC address.
    nameBytes({ui.MAC_0, ui.MAC_1, ui.MAC_2}, tr("MAC address"), 4, 6);
    // Never shown, but present: the interface baud divisor behind the baud-rate list.
    ui.KV_BaudBox0->setAccessibleName(tr("Interface baud divisor"));
    ui.KV_BaudBox0->lineEdit()->setAccessibleName(ui.KV_BaudBox0->accessibleName());

    describeHint(ui.Text1, ui.RFChan1);
    describeHint(ui.Text2, ui.TXRetries);
    describeHint(ui.Text3, ui.BCastCount);
    describeHint(ui.Text4, ui.sys1);
    describeHint(ui.Text6, ui.Text5);
}
