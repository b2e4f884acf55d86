/*
 * Tracks which parameters the form now shows differently from a reference taken from the radio, a
 * file or the defaults. Each watched control is paired with a function that pulls its part of a
 * FormValues out as text. Every edit, toggle, list change or MAC box shown or hidden reruns
 * update(), which reads the whole form again and compares each control's text with the
 * reference's. It then marks and tips the controls that differ and counts distinct parameters in a
 * status bar label. Nothing is compared until referToImage or referToForm has set a reference.
 */
#include "gui/form/pending_changes.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include "core/image/image_decoder.h"
#include "core/image/image_encoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "gui/form/change_mark.h"
#include "gui/form/form_reader.h"
#include "gui/window/program_state.h"
#include "ui_main_window.h"

namespace {

// The parameters, each counted once however many controls it has.
enum Parameter
{
    RfChannel,
    TxRetries,
    BroadcastAttempts,
    SystemId,
    Destination,
    Key,
    Rate,
    Divisor,
    Timeout,
    Role,
    NodeNumber,
    RtsEnable,
    ModemMode,
    Parity,
    FullDuplex,
    Encryption,
    ZnMode,
    Mac,
};

QString onOff(bool on)
{
    // Check boxes compare as these translated words, so their reference tips read on or off.
    return on ? PendingChanges::tr("on") : PendingChanges::tr("off");
}

} // namespace

PendingChanges::PendingChanges(Ui::MainWindow& ui, const ProgramState& state, QStatusBar& statusBar,
                               QObject* parent)
    : QObject(parent), m_ui(ui), m_state(state), m_status(new QLabel(&statusBar))
{
    m_status->setObjectName(QStringLiteral("PendingStatus"));
    statusBar.addPermanentWidget(m_status);
    // Hidden until the first update that has a reference.
    m_status->hide();

    using F = FormValues;
    watch(ui.RFChan1, RfChannel, [](const F& f) { return f.rfChannel; });
    watch(ui.TXRetries, TxRetries, [](const F& f) { return f.txRetries; });
    watch(ui.BCastCount, BroadcastAttempts, [](const F& f) { return f.broadcastAttempts; });
    watch(ui.sys1, SystemId, [](const F& f) { return f.systemId; });
    const QList<QLineEdit*> dest{ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                                 ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5};
    for (int i = 0; i < dest.size(); ++i)
        watch(dest[i], Destination, [i](const F& f) { return f.destAddr.at(i); });
    const QList<QLineEdit*> key{ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3,
                                ui.DES_4, ui.DES_5, ui.DES_6};
    for (int i = 0; i < key.size(); ++i)
        watch(key[i], Key, [i](const F& f) { return f.key.at(i); });
    // Trimmed, so spacing in the list's text is not taken for a change of rate.
    watch(ui.KV_Baud_Comb_Box, Rate, [](const F& f) { return f.rateText.trimmed(); });
    watch(ui.KV_BaudBox0, Divisor, [](const F& f) { return f.divisor; });
    watch(ui.InterfaceTimeout_Box, Timeout, [](const F& f) { return f.interfaceTimeout; });
    QComboBox* roles = ui.CS_Box2;
    // The index is turned into the list's item text at each update, or (none) for -1, so the tip
    // names the role rather than a number.
    watch(roles, Role, [roles](const F& f) {
        return f.roleIndex < 0 ? PendingChanges::tr("(none)") : roles->itemText(f.roleIndex);
    });
    watch(ui.Text5, NodeNumber, [](const F& f) { return f.nodeNumber; });
    watch(ui.RTSEnabled_Check, RtsEnable, [](const F& f) { return onOff(f.rtsEnabled); });
    watch(ui.ModemMode_Check, ModemMode, [](const F& f) { return onOff(f.modemMode); });
    watch(ui.ParityEnable_Check, Parity, [](const F& f) { return onOff(f.parityEnable); });
    watch(ui.FullDuplex_Check, FullDuplex, [](const F& f) { return onOff(f.fullDuplex); });
    watch(ui.DES_Check, Encryption, [](const F& f) { return onOff(f.encryption); });
    watch(ui.ZNMode_Check, ZnMode, [](const F& f) { return onOff(f.znMode); });
    // A MAC box holds a new value for its byte only while it is shown and filled.
    const QList<QLineEdit*> mac{ui.MAC_0, ui.MAC_1, ui.MAC_2};
    for (int k = 0; k < mac.size(); ++k) {
        watch(
            mac[k], Mac,
            [k](const F& f) {
                const FormValues::MacEntry& entry = f.mac.at(k);
                return ImageEncoder::takesMacEntry(entry) ? entry.text.toUpper() : QString();
            },
            true);
        // Showing or hiding a box emits no textChanged, so the event filter catches those changes.
        mac[k]->installEventFilter(this);
    }
}

void PendingChanges::watch(QWidget* widget, int parameter,
                           std::function<QString(const FormValues&)> value, bool entry)
{
    // The tooltip the control has now is kept as its base: update adds reference lines to it and
    // returns to it when the mark goes.
    m_watched.append({widget, parameter, widget->toolTip(), std::move(value), entry});
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        connect(box, &QLineEdit::textChanged, this, &PendingChanges::update);
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        connect(check, &QCheckBox::toggled, this, &PendingChanges::update);
    else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        connect(list, &QComboBox::currentIndexChanged, this, &PendingChanges::update);
        // Both signals, so text typed into an editable list counts as well as a selection.
        connect(list, &QComboBox::editTextChanged, this, &PendingChanges::update);
    }
}

bool PendingChanges::eventFilter(QObject* watched, QEvent* event)
{
    // A MAC box that is put away or brought back changes what a write would do.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        update();
    return QObject::eventFilter(watched, event);
}

void PendingChanges::referToImage(Source source, const ParameterImage& image)
{
    // The crystal is passed because the rate text depends on it.
    const auto decoded = ImageDecoder::decode(image, m_state.xtal);
    if (!decoded) {
        // Not a configuration the form could show; what the form holds is all there is.
        referToForm(source);
        return;
    }
    FormValues reference = decoded->form;
    // The MAC boxes stand for the last three bytes of the radio's MAC address.
    for (std::size_t k = 0; k < reference.mac.size(); ++k) {
        const auto byte = static_cast<quint8>(
            decoded->mac.at(ImageLayout::MacEntryStart - ImageLayout::MacStart + int(k)));
        // Each reference MAC entry is counted as shown, so a box typed with the radio's own byte
        // is not marked.
        reference.mac.at(k) = {ImageText::hexByte(byte), true};
    }
    setReference(source, reference);
}

void PendingChanges::referToForm(Source source)
{
    // The defaults are shown as they are; nothing was raised.
    m_raised.reset();
    // The form is read against itself, so right after this no parameter differs.
    setReference(source, FormReader::read(m_ui, m_state.multiBuild));
}

void PendingChanges::noteRaisedTimeout(const QString& rate)
{
    if (rate.isEmpty())
        m_raised.reset();
    else
        m_raised = RaisedTimeout{rate, m_ui.InterfaceTimeout_Box->text()};
    update();
}

void PendingChanges::setReference(Source source, const FormValues& reference)
{
    m_source = source;
    m_reference = reference;
    update();
}

bool PendingChanges::isMarked(const QWidget* widget) const
{
    for (const Watched& w : m_watched) {
        if (w.widget == widget)
            return w.marked;
    }
    return false;
}

QString PendingChanges::referenceLine(const QString& value) const
{
    const QString shown = value.isEmpty() ? tr("(empty)") : value;
    switch (m_source) {
    case Source::Radio:
        return tr("On the radio: %1").arg(shown);
    case Source::File:
        return tr("In the file: %1").arg(shown);
    case Source::Defaults:
        break;
    }
    return tr("Default: %1").arg(shown);
}

void PendingChanges::update()
{
    // Before any reference is set there is nothing to compare, and the status label stays hidden.
    if (!m_reference)
        return;
    const FormValues now = FormReader::read(m_ui, m_state.multiBuild);
    // Once the user changes the time-out or the rate, the decode's reason no longer applies.
    if (m_raised &&
        (now.interfaceTimeout != m_raised->timeout || now.rateText.trimmed() != m_raised->rate))
        m_raised.reset();
    QList<int> differing;
    for (Watched& w : m_watched) {
        const QString current = w.value(now);
        const QString reference = w.value(*m_reference);
        // Outside ZN mode the node number is neither written nor saved; its box then shows
        // the last MAC byte, and a different number there changes nothing.
        const bool ignored = w.parameter == NodeNumber && !now.znMode;
        // For example, an emptied MAC box gives an empty current value and stays unmarked, though
        // the reference holds the radio's byte.
        const bool marked = current != reference && !(w.entry && current.isEmpty()) && !ignored;
        // Counted by parameter, not by control: three differing key boxes add one Key.
        if (marked && !differing.contains(w.parameter))
            differing.append(w.parameter);
        if (marked != w.marked)
            ChangeMark::apply(w.widget, marked);
        w.marked = marked;
        QString line = referenceLine(reference);
        if (w.parameter == Timeout && m_raised)
            line +=
                QLatin1Char('\n') + tr("Raised to the minimum for %1 bit/s").arg(m_raised->rate);
        // Unmarked controls get their own tip back; marked ones get the reference line, under
        // their own tip when they have one.
        const QString tip = !marked           ? w.tip
                            : w.tip.isEmpty() ? line
                                              : w.tip + QLatin1Char('\n') + line;
        // Set only on a real change, so an update that leaves a control as it is does not touch
        // its tooltip.
        if (w.widget->toolTip() != tip)
            w.widget->setToolTip(tip);
    }
    m_differing = int(differing.size());

    const QString from = m_source == Source::Radio  ? tr("the radio")
                         : m_source == Source::File ? tr("the file")
                                                    : tr("the defaults");
    // Separate texts for none, one and several keep each sentence whole for translation.
    if (m_differing == 0)
        m_status->setText(tr("No parameter differs from %1.").arg(from));
    else if (m_differing == 1)
        m_status->setText(tr("1 parameter differs from %1.").arg(from));
    else
        m_status->setText(tr("%1 parameters differ from %2.").arg(m_differing).arg(from));
    m_status->show();
}
