#include "gui/form/pending_changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include "core/image/image_decoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "gui/form/change_mark.h"
#include "gui/form/form_controls.h"
#include "gui/form/form_reader.h"
#include "gui/form/program_state.h"

PendingChanges::PendingChanges(const FormControls& form, const ProgramState& state,
                               QStatusBar& statusBar, QObject* parent)
    : QObject(parent), m_form(form), m_state(state), m_status(new QLabel(&statusBar))
{
    m_status->setObjectName(QStringLiteral("PendingStatus"));
    statusBar.addPermanentWidget(m_status);
    m_status->hide();

    // Every control of every parameter the form holds, each its part of the value.
    for (const FormControls::Entry& entry : form.entries()) {
        if (!entry.parameter->formParts)
            continue;
        for (int part = 0; part < entry.controls.size(); ++part)
            watch(entry.controls.at(part), *entry.parameter, part);
    }
}

void PendingChanges::watch(QWidget* widget, const ParameterCatalogue::Row& parameter, int part)
{
    // A MAC box holds a new value for its byte only while it is shown and filled; one that
    // is put away or brought back changes what a write would do.
    const bool entry = parameter.format == ParameterCatalogue::Format::MacAddress;
    if (entry)
        widget->installEventFilter(this);
    m_watched.append({widget, &parameter, part, widget->toolTip(), entry});
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        connect(box, &QLineEdit::textChanged, this, &PendingChanges::update);
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        connect(check, &QCheckBox::toggled, this, &PendingChanges::update);
    else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        connect(list, &QComboBox::currentIndexChanged, this, &PendingChanges::update);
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
        reference.mac.at(k) = {ImageText::hexByte(byte), true};
    }
    setReference(source, reference);
}

void PendingChanges::referToForm(Source source)
{
    // The defaults are shown as they are; nothing was raised.
    m_raised.reset();
    setReference(source, FormReader::read(m_form, m_state.multiBuild));
}

void PendingChanges::noteRaisedTimeout(const QString& rate)
{
    if (rate.isEmpty())
        m_raised.reset();
    else
        m_raised = RaisedTimeout{rate, m_form.control<QLineEdit>("interface_timeout")->text()};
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

QString PendingChanges::shown(const Watched& watched, const QString& value)
{
    // The role list names its entries in its own words ("Server").
    if (watched.parameter->format != ParameterCatalogue::Format::Role)
        return value;
    FormValues values;
    watched.parameter->putParts(values, {value});
    const auto* list = qobject_cast<const QComboBox*>(watched.widget);
    return values.roleIndex < 0 || !list ? tr("(none)") : list->itemText(values.roleIndex);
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
    if (!m_reference)
        return;
    const FormValues now = FormReader::read(m_form, m_state.multiBuild);
    // Once the user changes the time-out or the rate, the decode's reason no longer applies.
    if (m_raised &&
        (now.interfaceTimeout != m_raised->timeout || now.rateText.trimmed() != m_raised->rate))
        m_raised.reset();
    const ParameterCatalogue::Row& nodeNumber = ParameterCatalogue::at(u"node_number");
    const ParameterCatalogue::Row& timeout = ParameterCatalogue::at(u"interface_timeout");
    QList<const ParameterCatalogue::Row*> differing;
    for (Watched& w : m_watched) {
        const QString current = w.parameter->formParts(now).value(w.part);
        const QString reference = w.parameter->formParts(*m_reference).value(w.part);
        // Outside ZN mode the node number is neither written nor saved; its box then shows
        // the last MAC byte, and a different number there changes nothing.
        const bool ignored = w.parameter == &nodeNumber && !now.znMode;
        const bool marked = current != reference && !(w.entry && current.isEmpty()) && !ignored;
        if (marked && !differing.contains(w.parameter))
            differing.append(w.parameter);
        if (marked != w.marked)
            ChangeMark::apply(w.widget, marked);
        w.marked = marked;
        QString line = referenceLine(shown(w, reference));
        if (w.parameter == &timeout && m_raised)
            line +=
                QLatin1Char('\n') + tr("Raised to the minimum for %1 bit/s").arg(m_raised->rate);
        const QString tip = !marked           ? w.tip
                            : w.tip.isEmpty() ? line
                                              : w.tip + QLatin1Char('\n') + line;
        if (w.widget->toolTip() != tip)
            w.widget->setToolTip(tip);
    }
    m_differing = int(differing.size());

    const QString from = m_source == Source::Radio  ? tr("the radio")
                         : m_source == Source::File ? tr("the file")
                                                    : tr("the defaults");
    if (m_differing == 0)
        m_status->setText(tr("No parameter differs from %1.").arg(from));
    else if (m_differing == 1)
        m_status->setText(tr("1 parameter differs from %1.").arg(from));
    else
        m_status->setText(tr("%1 parameters differ from %2.").arg(m_differing).arg(from));
    m_status->show();
}
