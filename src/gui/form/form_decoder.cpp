#include "gui/form/form_decoder.h"

#include <QSignalBlocker>

#include <array>

#include "core/rules/delivery_rule.h"
#include "core/image/image_decoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/image/parameter_image.h"
#include "core/rules/rate_math.h"
#include "gui/window/messages.h"
#include "gui/window/program_state.h"
#include "ui_main_window.h"

using namespace ImageLayout;

namespace {

// A box's maximum length holds back what the user types, not what the radio holds: the
// radio's value is shown whole. Cut to the box's length, a channel byte of 100 or more would
// show its first two digits and the next write would give the radio that other channel. A box
// widened for such a value gets its own length back with the next value that fits it; typing
// stays limited by the field's key filter meanwhile.
void showValue(QLineEdit* box, const QString& text)
{
    static const char* const OwnLength = "qdmOwnMaxLength";
    if (!box->property(OwnLength).isValid())
        box->setProperty(OwnLength, box->maxLength());
    box->setMaxLength(qMax(box->property(OwnLength).toInt(), int(text.size())));
    box->setText(text);
}

} // namespace

FormDecoder::FormDecoder(Ui::MainWindow& ui, const ParameterImage& image, const ProgramState& state,
                         QWidget* messageParent)
    : m_ui(ui), m_image(image), m_state(state), m_messageParent(messageParent)
{
}

bool FormDecoder::decode()
{
    using Step = bool (FormDecoder::*)();
    static constexpr std::array<Step, 17> Steps{&FormDecoder::role,
                                                &FormDecoder::encryption,
                                                &FormDecoder::firmware,
                                                &FormDecoder::macAddress,
                                                &FormDecoder::interfaceTimeout,
                                                &FormDecoder::baudRate,
                                                &FormDecoder::timeoutForRate,
                                                &FormDecoder::channelAndSystem,
                                                &FormDecoder::key,
                                                &FormDecoder::znMode,
                                                &FormDecoder::nodeNumber,
                                                &FormDecoder::retries,
                                                &FormDecoder::optionsB,
                                                &FormDecoder::modeBytes,
                                                &FormDecoder::divisor,
                                                &FormDecoder::destination,
                                                &FormDecoder::delivery};

    for (const Step step : Steps) {
        if (!(this->*step)()) {
            Messages::show(m_messageParent, ImageDecoder::invalidValuesMessage());
            return false;
        }
    }
    return true;
}

QString FormDecoder::decimalText(int address) const
{
    const auto value = m_image.at(address);
    return value ? QString::number(*value) : QString();
}

bool FormDecoder::role()
{
    // The role byte is the Client/Server list index plus one; 0 selects nothing.
    const auto role = m_image.at(Role);
    const auto index = role ? ImageDecoder::roleIndex(*role) : std::nullopt;
    if (!index)
        return false;
    m_ui.CS_Box2->setCurrentIndex(*index);
    return true;
}

bool FormDecoder::encryption()
{
    const auto flags = m_image.at(OptionsA);
    if (!flags)
        return false;
    // Set twice on purpose: the box's change handling then runs on every decode that
    // leaves encryption off, so the key's colours always follow the radio.
    m_ui.DES_Check->setChecked(true);
    m_ui.DES_Check->setChecked((*flags & EncryptionBit) != 0);
    return true;
}

bool FormDecoder::firmware()
{
    const auto bytes = m_image.bytes(FirmwareStart, FirmwareLength);
    if (!bytes)
        return false;
    m_ui.Firmware_Label->setText(tr("&Firmware Version:  ") + ImageText::firmwareText(*bytes));
    return true;
}

bool FormDecoder::macAddress()
{
    const auto bytes = m_image.bytes(MacStart, MacLength);
    if (!bytes)
        return false;
    m_ui.MAC_Label->setText(tr("&MAC Address:  ") + ImageText::macText(*bytes));
    return true;
}

bool FormDecoder::interfaceTimeout()
{
    showValue(m_ui.InterfaceTimeout_Box, decimalText(InterfaceTimeout));
    return true;
}

bool FormDecoder::baudRate()
{
    const auto divisor = m_image.at(BaudDivisor);
    if (!divisor)
        return false;
    QComboBox& list = *m_ui.KV_Baud_Comb_Box;
    // Only the ten standard entries take part in the match, never an extra one.
    const RateMath::ListEntry entry = RateMath::entryForDivisor(m_state.xtal, *divisor);
    if (entry.standardIndex) {
        list.setCurrentIndex(*entry.standardIndex);
        return true;
    }

    // An unlisted rate gets one extra entry; an earlier one makes way for it. Taking the old
    // entry away is not a selection, so it must not run the list's handler; the list is left
    // with nothing selected, so that selecting the new entry always does.
    if (list.count() > RateMath::StandardRateCount) {
        const QSignalBlocker quiet(list);
        const int last = list.count() - 1;
        const bool wasSelected = list.currentIndex() == last;
        list.removeItem(last);
        if (wasSelected)
            list.setCurrentIndex(-1);
    }
    list.addItem(entry.text);
    list.setCurrentIndex(list.count() - 1);
    return true;
}

bool FormDecoder::timeoutForRate()
{
    // Selecting the rate put its minimum into the time-out field, as a user's choice of rate
    // does. A radio's own time-out is shown as it is, so that writing back what was read
    // changes nothing; only one the radio cannot keep at its rate is raised, and marked so.
    const auto timeout = m_image.at(InterfaceTimeout);
    if (!timeout)
        return true; // nothing of the radio's to keep
    const QString rate = m_ui.KV_Baud_Comb_Box->currentText();
    // 0 when the crystal cannot reach the rate: then there is no minimum to raise to.
    const int minimum = RateMath::minimumTimeoutFor(m_state.xtal, rate);
    if (*timeout < minimum) {
        showValue(m_ui.InterfaceTimeout_Box, QString::number(minimum));
        m_raisedFor = rate.trimmed();
    } else {
        showValue(m_ui.InterfaceTimeout_Box, QString::number(*timeout));
    }
    return true;
}

bool FormDecoder::channelAndSystem()
{
    showValue(m_ui.RFChan1, decimalText(RfChannel));
    showValue(m_ui.sys1, decimalText(SystemId));
    return true;
}

bool FormDecoder::key()
{
    QLineEdit* const boxes[KeyLength] = {m_ui.DES_0, m_ui.DES_1, m_ui.DES_2, m_ui.DES_3,
                                         m_ui.DES_4, m_ui.DES_5, m_ui.DES_6};
    for (int i = 0; i < KeyLength; ++i)
        showValue(boxes[i], decimalText(KeyStart + i));
    return true;
}

bool FormDecoder::znMode()
{
    const auto mode = m_image.at(ZnMode);
    if (!mode)
        return false;
    m_ui.ZNMode_Check->setChecked(ImageDecoder::modeOn(*mode));
    return true;
}

bool FormDecoder::nodeNumber()
{
    showValue(m_ui.Text5, decimalText(NodeNumber));
    return true;
}

bool FormDecoder::retries()
{
    showValue(m_ui.TXRetries, decimalText(TxRetries));
    showValue(m_ui.BCastCount, decimalText(BroadcastAttempts));
    return true;
}

bool FormDecoder::optionsB()
{
    const auto flags = m_image.at(OptionsB);
    if (!flags)
        return false;
    m_ui.RTSEnabled_Check->setChecked((*flags & RtsEnableBit) != 0);
    m_ui.FullDuplex_Check->setChecked((*flags & FullDuplexBit) != 0);
    return true;
}

bool FormDecoder::modeBytes()
{
    const auto modem = m_image.at(ModemMode);
    const auto parity = m_image.at(ParityEnable);
    if (!modem || !parity)
        return false;
    m_ui.ModemMode_Check->setChecked(ImageDecoder::modeOn(*modem));
    m_ui.ParityEnable_Check->setChecked(ImageDecoder::modeOn(*parity));
    return true;
}

bool FormDecoder::divisor()
{
    // The radio's own divisor, whatever the baud-rate handling made of the selection.
    m_ui.KV_BaudBox0->setEditText(decimalText(BaudDivisor));
    return true;
}

bool FormDecoder::destination()
{
    const auto bytes = m_image.bytes(DestAddrStart, DestAddrLength);
    if (!bytes)
        return false;
    QLineEdit* const boxes[DestAddrLength] = {m_ui.Box_DestAddr_0, m_ui.Box_DestAddr_1,
                                              m_ui.Box_DestAddr_2, m_ui.Box_DestAddr_3,
                                              m_ui.Box_DestAddr_4, m_ui.Box_DestAddr_5};
    for (int i = 0; i < DestAddrLength; ++i)
        showValue(boxes[i], ImageText::hexByte(static_cast<quint8>(bytes->at(i))));
    return true;
}

bool FormDecoder::delivery()
{
    const auto role = m_image.at(Role);
    if (!role)
        return false;
    if (*role != 1 && *role != 2)
        return true; // no role: the caption stays as it was

    const auto inputs = DeliveryRule::inputsFrom(m_image);
    if (!inputs)
        return false;
    if (const auto delivery = DeliveryRule::delivery(*inputs))
        m_ui.Delivery_Label->setText(DeliveryRule::caption(*delivery));
    return true;
}
