#include "gui/form/form_decoder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <array>

#include "core/image/image_decoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/image/parameter_image.h"
#include "core/rules/delivery_rule.h"
#include "core/rules/rate_math.h"
#include "gui/form/form_controls.h"
#include "gui/form/messages.h"
#include "gui/form/program_state.h"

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

FormDecoder::FormDecoder(const FormControls& form, const ParameterImage& image,
                         const ProgramState& state, QWidget* messageParent)
    : m_form(form), m_image(image), m_state(state), m_messageParent(messageParent)
{
}

bool FormDecoder::decode()
{
    using Step = bool (FormDecoder::*)();
    static constexpr std::array<Step, 12> Steps{&FormDecoder::role,
                                                &FormDecoder::encryption,
                                                &FormDecoder::firmware,
                                                &FormDecoder::macAddress,
                                                &FormDecoder::interfaceTimeout,
                                                &FormDecoder::baudRate,
                                                &FormDecoder::timeoutForRate,
                                                &FormDecoder::boxes,
                                                &FormDecoder::options,
                                                &FormDecoder::divisor,
                                                &FormDecoder::addresses,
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
    m_form.control<QComboBox>("role")->setCurrentIndex(*index);
    return true;
}

bool FormDecoder::encryption()
{
    const ParameterCatalogue::Bits bits = m_form.at("data_encryption").parameter->bits.constFirst();
    const auto flags = m_image.at(bits.address);
    if (!flags)
        return false;
    // Set twice on purpose: the box's change handling then runs on every decode that
    // leaves encryption off, so the key's colours always follow the radio.
    auto* check = m_form.control<QCheckBox>("data_encryption");
    check->setChecked(true);
    check->setChecked((*flags & bits.mask) != 0);
    return true;
}

bool FormDecoder::firmware()
{
    const auto bytes = m_image.bytes(FirmwareStart, FirmwareLength);
    if (!bytes)
        return false;
    m_form.control<QLabel>("firmware_version")
        ->setText(tr("&Firmware Version:  ") + ImageText::firmwareText(*bytes));
    return true;
}

bool FormDecoder::macAddress()
{
    const auto bytes = m_image.bytes(MacStart, MacLength);
    if (!bytes)
        return false;
    m_form.at("mac_address").caption->setText(tr("&MAC Address:  ") + ImageText::macText(*bytes));
    return true;
}

bool FormDecoder::interfaceTimeout()
{
    showValue(m_form.control<QLineEdit>("interface_timeout"), decimalText(InterfaceTimeout));
    return true;
}

bool FormDecoder::baudRate()
{
    const auto divisor = m_image.at(BaudDivisor);
    if (!divisor)
        return false;
    QComboBox& list = *m_form.control<QComboBox>("interface_baud_rate");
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
    const QString rate = m_form.control<QComboBox>("interface_baud_rate")->currentText();
    // 0 when the crystal cannot reach the rate: then there is no minimum to raise to.
    const int minimum = RateMath::minimumTimeoutFor(m_state.xtal, rate);
    auto* box = m_form.control<QLineEdit>("interface_timeout");
    if (*timeout < minimum) {
        showValue(box, QString::number(minimum));
        m_raisedFor = rate.trimmed();
    } else {
        showValue(box, QString::number(*timeout));
    }
    return true;
}

bool FormDecoder::boxes()
{
    // Every decimal box after the rate, so that the rate list's reaction cannot overwrite
    // them; the time-out was shown before it. The node number is shown whether or not ZN mode
    // is on.
    using Format = ParameterCatalogue::Format;
    const QLineEdit* timeout = m_form.control<QLineEdit>("interface_timeout");
    for (const FormControls::Entry& entry : m_form.entries()) {
        const ParameterCatalogue::Row& row = *entry.parameter;
        if (row.format != Format::Number && row.format != Format::NodeNumber &&
            row.format != Format::DecimalList)
            continue;
        for (int i = 0; i < entry.controls.size(); ++i) {
            auto* box = qobject_cast<QLineEdit*>(entry.controls.at(i));
            if (box != timeout)
                showValue(box, decimalText(row.bits.at(i).address));
        }
    }
    return true;
}

bool FormDecoder::addresses()
{
    for (const FormControls::Entry& entry : m_form.entries()) {
        const ParameterCatalogue::Row& row = *entry.parameter;
        if (row.format != ParameterCatalogue::Format::HexBytes)
            continue;
        QList<quint8> bytes;
        for (const ParameterCatalogue::Bits& bits : row.bits) {
            const auto value = m_image.at(bits.address);
            if (!value)
                return false;
            bytes.append(*value);
        }
        for (int i = 0; i < entry.controls.size(); ++i)
            showValue(qobject_cast<QLineEdit*>(entry.controls.at(i)),
                      ImageText::hexByte(bytes.at(i)));
    }
    return true;
}

bool FormDecoder::options()
{
    // The check boxes besides the encryption's: option bits, and mode bytes that are on only
    // as 227.
    for (const FormControls::Entry& entry : m_form.entries()) {
        const ParameterCatalogue::Row& row = *entry.parameter;
        auto* check = qobject_cast<QCheckBox*>(entry.controls.constFirst());
        if (row.format != ParameterCatalogue::Format::OnOff ||
            check == m_form.control<QCheckBox>("data_encryption"))
            continue;
        const ParameterCatalogue::Bits bits = row.bits.constFirst();
        const auto value = m_image.at(bits.address);
        if (!value)
            return false;
        check->setChecked(bits.mask == 0xFF ? ImageDecoder::modeOn(*value)
                                            : (*value & bits.mask) != 0);
    }
    return true;
}

bool FormDecoder::divisor()
{
    // The radio's own divisor, whatever the baud-rate handling made of the selection.
    m_form.control<QComboBox>("interface_baud_divisor")->setEditText(decimalText(BaudDivisor));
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
        m_form.control<QLabel>("rf_delivery")->setText(DeliveryRule::caption(*delivery));
    return true;
}
