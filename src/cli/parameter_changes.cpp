#include "cli/parameter_changes.h"

#include "core/image/decoded_image.h"
#include "core/rules/rate_math.h"

namespace {

using Row = ParameterCatalogue::Row;
using Format = ParameterCatalogue::Format;

QString nodeNumberNeedsZnMode()
{
    return ParameterChanges::tr("node_number is written only while ZN mode is on; set "
                                "zn_mode=on with it.");
}

const Row& timeoutRow()
{
    return ParameterCatalogue::at(u"interface_timeout");
}

} // namespace

const ParameterChanges::Change* ParameterChanges::change(const char* name) const
{
    for (const Change& c : m_changes) {
        if (qstrcmp(name, c.parameter->name) == 0)
            return &c;
    }
    return nullptr;
}

bool ParameterChanges::changesRole() const
{
    return change("role") != nullptr;
}

std::optional<QString> ParameterChanges::take(const Row& parameter, const QString& value, int xtal)
{
    if (parameter.format != Format::Rate) {
        // The time-out's lower bound depends on the rate; it is checked once the rate is known.
        QString error;
        const auto parts = parameter.parse(value, &error);
        if (!parts)
            return error;
        m_changes.append({&parameter, *parts});
        return std::nullopt;
    }

    if (!RateMath::standardRates().contains(value))
        return tr("%1 takes one of %2, not \"%3\".")
            .arg(QLatin1String(parameter.name),
                 RateMath::standardRates().join(QStringLiteral(", ")), value);
    // The divisor and the minimum time-out as the window's list works them out; a rate the
    // radio's crystal cannot reach within 3 % is refused as the window refuses it.
    const RateMath::BaudChoice choice = RateMath::chooseRate(xtal, value);
    if (!choice.inRange || !choice.accepted)
        return tr("Unable to calculate selected baud rate.");
    m_rate = Rate{value, choice.divisor, choice.minimumTimeout};
    return std::nullopt;
}

std::optional<ParameterChanges> ParameterChanges::parse(const QStringList& assignments, int xtal,
                                                        QString* error)
{
    if (assignments.isEmpty()) {
        *error = tr("Name at least one parameter to set, as NAME=VALUE.");
        return std::nullopt;
    }
    const QString settable = ParameterCatalogue::settableNames().join(QStringLiteral(", "));

    ParameterChanges changes;
    QStringList seen;
    for (const QString& assignment : assignments) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            *error = tr("\"%1\" is not NAME=VALUE.").arg(assignment);
            return std::nullopt;
        }
        const QString name = assignment.left(equals).trimmed();
        const QString value = assignment.mid(equals + 1).trimmed();
        const Row* row = ParameterCatalogue::find(name);
        if (!row) {
            *error = tr("%1 is not a parameter; these can be set: %2.").arg(name, settable);
            return std::nullopt;
        }
        if (!row->settable) {
            *error = tr("%1 cannot be set; these can: %2.").arg(name, settable);
            return std::nullopt;
        }
        if (seen.contains(name)) {
            *error = tr("%1 is given twice.").arg(name);
            return std::nullopt;
        }
        seen.append(name);
        if (const auto refused = changes.take(*row, value, xtal)) {
            *error = *refused;
            return std::nullopt;
        }
    }

    // What the command line alone can tell about the two values that depend on others.
    const Change* zn = changes.change("zn_mode");
    if (changes.change("node_number") && zn &&
        zn->parts.value(0) == ParameterCatalogue::onOff(false)) {
        *error = nodeNumberNeedsZnMode();
        return std::nullopt;
    }
    const Change* timeout = changes.change(timeoutRow().name);
    if (timeout && changes.m_rate) {
        const int minimum = changes.m_rate->minimumTimeout;
        if (timeout->parts.value(0).toInt() < minimum) {
            *error = timeoutRow().rule->messageText(minimum);
            return std::nullopt;
        }
    }
    return changes;
}

std::optional<QString> ParameterChanges::applyTo(DecodedImage& image, int xtal,
                                                 QStringList* notes) const
{
    FormValues& f = image.form;
    const Change* node = change("node_number");
    const Change* timeout = change(timeoutRow().name);
    for (const Change& c : m_changes) {
        if (&c != node && &c != timeout)
            c.parameter->putParts(f, c.parts);
    }
    if (changesRole()) {
        image.role = static_cast<quint8>(f.roleIndex + 1);
        image.roleValid = true;
    }

    // The node number goes into the image only with ZN mode on; a change that would not
    // reach the radio is refused rather than dropped.
    if (node) {
        if (!f.znMode)
            return nodeNumberNeedsZnMode();
        node->parameter->putParts(f, node->parts);
    }

    const int minimum =
        m_rate ? m_rate->minimumTimeout : RateMath::minimumTimeoutFor(xtal, f.rateText);
    if (m_rate) {
        f.rateText = m_rate->text;
        f.divisor = QString::number(m_rate->divisor);
    }
    if (timeout) {
        if (timeout->parts.value(0).toInt() < minimum)
            return timeoutRow().rule->messageText(minimum);
        timeout->parameter->putParts(f, timeout->parts);
    } else if (m_rate && f.interfaceTimeout.toInt() < minimum) {
        notes->append(tr("Interface time-out raised from %1 to %2, the minimum at %3 baud.")
                          .arg(f.interfaceTimeout)
                          .arg(minimum)
                          .arg(m_rate->text));
        f.interfaceTimeout = QString::number(minimum);
    }
    return std::nullopt;
}
