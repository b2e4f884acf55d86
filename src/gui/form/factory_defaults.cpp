#include "gui/form/factory_defaults.h"

#include "core/image/parameter_image.h"
#include "gui/commands/command_lock.h"
#include "ui_main_window.h"

namespace FactoryDefaults {
namespace {

constexpr int ClientIndex = 1;      // CS_Box2 "Client"
constexpr int DefaultRateIndex = 8; // KV_Baud_Comb_Box "57600"
constexpr quint8 ObtainedMarker = 255;

} // namespace

void apply(Ui::MainWindow& ui, ParameterImage& image, const AppSettings::Key& key)
{
    ui.RTSEnabled_Check->setChecked(false);
    ui.ModemMode_Check->setChecked(false);
    ui.ParityEnable_Check->setChecked(false);
    ui.FullDuplex_Check->setChecked(true);
    ui.DES_Check->setChecked(false);
    ui.ZNMode_Check->setChecked(false);
    ui.CS_Box2->setCurrentIndex(ClientIndex);

    // The list may already stand on 57600. Its handler has to run all the same, so that the
    // divisor and the time-out field are those of the default rate and not whatever was typed
    // since: clearing the selection first makes the step a change.
    if (ui.KV_Baud_Comb_Box->currentIndex() == DefaultRateIndex)
        ui.KV_Baud_Comb_Box->setCurrentIndex(-1);
    ui.KV_Baud_Comb_Box->setCurrentIndex(DefaultRateIndex);

    ui.RFChan1->setText(QStringLiteral("16"));
    ui.TXRetries->setText(QStringLiteral("16"));
    ui.BCastCount->setText(QStringLiteral("4"));
    ui.sys1->setText(QStringLiteral("1"));
    for (QLineEdit* box : {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                           ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5})
        box->setText(QStringLiteral("FF"));
    const std::array<QLineEdit*, 7> keyBoxes{ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3,
                                             ui.DES_4, ui.DES_5, ui.DES_6};
    for (std::size_t i = 0; i < keyBoxes.size(); ++i)
        keyBoxes[i]->setText(QString::number(key[i]));
    ui.Text5->setText(QStringLiteral("1"));

    image.fill(ObtainedMarker);
}

bool show(Ui::MainWindow& ui, ParameterImage& image, CommandLock& lock, const AppSettings::Key& key)
{
    // A radio command in progress owns the image; replacing it underneath would mix the two.
    const CommandLock::Hold hold(lock);
    if (!hold.held())
        return false;
    apply(ui, image, key);
    return true;
}

} // namespace FactoryDefaults
