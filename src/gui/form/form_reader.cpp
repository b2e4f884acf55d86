#include "gui/form/form_reader.h"

#include "core/image/image_encoder.h"
#include "ui_main_window.h"

FormValues FormReader::read(const Ui::MainWindow& ui, bool multiBuild)
{
    FormValues v;
    v.rfChannel = ui.RFChan1->text();
    v.txRetries = ui.TXRetries->text();
    v.broadcastAttempts = ui.BCastCount->text();
    v.systemId = ui.sys1->text();
    v.interfaceTimeout = ui.InterfaceTimeout_Box->text();
    v.nodeNumber = ui.Text5->text();
    v.divisor = ui.KV_BaudBox0->currentText();
    v.rateText = ui.KV_Baud_Comb_Box->currentText();

    const QLineEdit* const dest[] = {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                                     ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5};
    for (std::size_t i = 0; i < v.destAddr.size(); ++i)
        v.destAddr.at(i) = dest[i]->text();
    const QLineEdit* const key[] = {ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3,
                                    ui.DES_4, ui.DES_5, ui.DES_6};
    for (std::size_t i = 0; i < v.key.size(); ++i)
        v.key.at(i) = key[i]->text();
    // A box counts as shown by its own flag, whether or not the window is on screen.
    const QLineEdit* const mac[] = {ui.MAC_0, ui.MAC_1, ui.MAC_2};
    for (std::size_t k = 0; k < v.mac.size(); ++k)
        v.mac.at(k) = {mac[k]->text(), !mac[k]->isHidden()};

    v.roleIndex = ui.CS_Box2->currentIndex();
    v.znMode = ui.ZNMode_Check->isChecked();
    v.modemMode = ui.ModemMode_Check->isChecked();
    v.parityEnable = ui.ParityEnable_Check->isChecked();
    v.fullDuplex = ui.FullDuplex_Check->isChecked();
    v.rtsEnabled = ui.RTSEnabled_Check->isChecked();
    v.encryption = ui.DES_Check->isChecked();
    v.multiBuild = multiBuild;
    return v;
}

void FormReader::settleMacEntries(Ui::MainWindow& ui, const FormValues& encoded)
{
    QLineEdit* const mac[] = {ui.MAC_0, ui.MAC_1, ui.MAC_2};
    for (std::size_t k = 0; k < encoded.mac.size(); ++k) {
        if (ImageEncoder::takesMacEntry(encoded.mac.at(k)))
            mac[k]->clear();
        mac[k]->hide();
    }
}
