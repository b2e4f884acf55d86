/*
 * Checks NAME=VALUE settings and lays them over a decoded image. parse refuses unknown, unsettable
 * or repeated names and passes each value to take, which validates it with the form's FieldRule
 * checks and stores it in that parameter's optional member. parse then checks the two cross-field
 * rules the command line alone shows. applyTo copies each given member into the image's form and
 * checks the same rules against the image's own ZN mode and rate. When only the rate changes, it
 * raises a time-out that falls below the new minimum.
 */
#include "cli/parameter_changes.h"

#include <QRegularExpression>

#include "cli/parameter_table.h"
#include "core/image/decoded_image.h"
#include "core/rules/field_rule.h"
#include "core/rules/rate_math.h"

namespace {

using Parameter = ParameterTable::Parameter;
using Field = FieldRule::Field;

// A value as the field's box takes it when the focus leaves: normalised, or refused with
// the box's message. An empty value is refused too; the command line has no text to go
// back to.
std::optional<QString> fieldValue(Field field, const QString& text, int timeoutMinimum,
                                  QString* error)
{
    const FieldRule& rule = FieldRule::of(field);
    const FieldRule::LeaveVerdict verdict = rule.checkLeave(text, timeoutMinimum);
    // Empty text is refused even where the rule would accept it. Only text not shaped like a
    // number gets the "not a number" prefix (hexadecimal for an address byte, signed decimal
    // otherwise). For example, system_id "abc" gets the prefix plus the range, while "99999" gets
    // the range alone.
    if (text.isEmpty() || verdict.outcome != FieldRule::LeaveVerdict::Outcome::Accept) {
        // The range alone would leave "abc" looking like a number too large.
        static const QRegularExpression decimal(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
        static const QRegularExpression hexadecimal(QStringLiteral("^\\s*[0-9A-Fa-f]+\\s*$"));
        // Nothing at all gets the range, which says what to give.
        const bool number =
            text.isEmpty() ||
            (field == Field::DestinationAddress ? hexadecimal : decimal).match(text).hasMatch();
        *error = number ? rule.messageText(timeoutMinimum)
                        : ParameterChanges::tr("\"%1\" is not a number. %2")
                              .arg(text, rule.messageText(timeoutMinimum));
        return std::nullopt;
    }
    // The verdict's normalised text is stored, not the raw input.
    return verdict.text;
}

std::optional<bool> onOff(const QString& text)
{
    if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString nodeNumberNeedsZnMode()
{
    return ParameterChanges::tr("node_number is written only while ZN mode is on; set "
                                "zn_mode=on with it.");
}

} // namespace

// parse calls this only with a name it has already found in ParameterTable, so row is not null.
// Each branch fills just its own member and returns nothing on success, else the message.
std::optional<QString> ParameterChanges::take(const QString& name, const QString& value, int xtal)
{
    const ParameterTable::Row* row = ParameterTable::find(name);
    QString error;
    // The time-out minimum passed here is 0, so each value is held only to its rule's own range at
    // this stage.
    const auto field = [&](Field f, std::optional<QString>& into) -> std::optional<QString> {
        into = fieldValue(f, value, 0, &error);
        return into ? std::nullopt : std::optional<QString>(error);
    };
    const auto option = [&](std::optional<bool>& into) -> std::optional<QString> {
        into = onOff(value);
        if (!into)
            return tr("%1 takes on or off, not \"%2\".").arg(name, value);
        return std::nullopt;
    };

    switch (row->parameter) {
    case Parameter::RfChannel:
        return field(Field::RfChannel, m_rfChannel);
    case Parameter::SystemId:
        return field(Field::SystemId, m_systemId);
    case Parameter::TxRetries:
        return field(Field::TxRetries, m_txRetries);
    case Parameter::BroadcastAttempts:
        return field(Field::BroadcastAttempts, m_broadcastAttempts);
    case Parameter::NodeNumber:
        return field(Field::NodeNumber, m_nodeNumber);
    case Parameter::InterfaceTimeout:
        // The lower bound depends on the rate; it is checked once the rate is known.
        return field(Field::InterfaceTimeout, m_interfaceTimeout);

    // Server is index 0 and client 1, the order applyTo relies on when it writes the role byte as
    // index plus one.
    case Parameter::Role:
        if (value.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0)
            m_roleIndex = 0;
        else if (value.compare(QLatin1String("client"), Qt::CaseInsensitive) == 0)
            m_roleIndex = 1;
        else
            return tr("role takes server or client, not \"%1\".").arg(value);
        return std::nullopt;

    case Parameter::DestinationAddress: {
        // Twelve hexadecimal digits, or six bytes between colons.
        static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f]{12}$"));
        QStringList bytes;
        // Twelve digits are cut into pairs; anything else is split on colons. So 0011AABBCCDD
        // gives 00,11,AA,BB,CC,DD, while AABBCC splits into one piece and fails the count.
        if (plain.match(value).hasMatch()) {
            for (int i = 0; i < 12; i += 2)
                bytes.append(value.mid(i, 2));
        } else {
            bytes = value.split(QLatin1Char(':'));
        }
        if (bytes.size() != 6)
            return tr("destination_address takes six bytes: AABBCCDDEEFF or "
                      "AA:BB:CC:DD:EE:FF, not \"%1\".")
                .arg(value);
        std::array<QString, 6> address;
        for (int i = 0; i < 6; ++i) {
            // Any bad byte's message ends the change, and no address is stored.
            const auto byte = fieldValue(Field::DestinationAddress, bytes.at(i), 0, &error);
            if (!byte)
                return error;
            address.at(i) = *byte;
        }
        m_destAddr = address;
        return std::nullopt;
    }

    case Parameter::Key: {
        // Parts are trimmed, so spaces after the commas are accepted; a trailing comma makes eight
        // parts and is refused.
        const QStringList bytes = value.split(QLatin1Char(','));
        if (bytes.size() != 7)
            return tr("key takes seven bytes, 0 to 255 each, separated by commas, not \"%1\".")
                .arg(value);
        std::array<QString, 7> key;
        for (int i = 0; i < 7; ++i) {
            const auto byte = fieldValue(Field::EncryptionKey, bytes.at(i).trimmed(), 0, &error);
            if (!byte)
                return error;
            key.at(i) = *byte;
        }
        m_key = key;
        return std::nullopt;
    }

    case Parameter::InterfaceBaudRate: {
        // The value must match a listed rate exactly; the list lookup here is case-sensitive.
        if (!RateMath::standardRates().contains(value))
            return tr("interface_baud_rate takes one of %1, not \"%2\".")
                .arg(RateMath::standardRates().join(QStringLiteral(", ")), value);
        // The divisor and the minimum time-out as the window's list works them out; a rate
        // the radio's crystal cannot reach within 3 % is refused as the window refuses it.
        const RateMath::BaudChoice choice = RateMath::chooseRate(xtal, value);
        if (!choice.inRange || !choice.accepted)
            return tr("Unable to calculate selected baud rate.");
        m_rate = Rate{value, choice.divisor, choice.minimumTimeout};
        return std::nullopt;
    }

    case Parameter::ModemMode:
        return option(m_modemMode);
    case Parameter::Parity:
        return option(m_parity);
    case Parameter::FullDuplex:
        return option(m_fullDuplex);
    case Parameter::RtsEnable:
        return option(m_rtsEnable);
    case Parameter::DataEncryption:
        return option(m_encryption);
    case Parameter::ZnMode:
        return option(m_znMode);

    case Parameter::InterfaceBaudDivisor:
    case Parameter::FirmwareVersion:
    case Parameter::MacAddress:
    case Parameter::RfDelivery:
        break;
    }
    return tr("%1 cannot be set.").arg(name);
}

std::optional<ParameterChanges> ParameterChanges::parse(const QStringList& assignments, int xtal,
                                                        QString* error)
{
    if (assignments.isEmpty()) {
        *error = tr("Name at least one parameter to set, as NAME=VALUE.");
        return std::nullopt;
    }
    const QString settable = ParameterTable::settableNames().join(QStringLiteral(", "));

    ParameterChanges changes;
    QStringList seen;
    for (const QString& assignment : assignments) {
        // A result of -1 (no '=') and a result of 0 (an empty name such as "=5") are both refused.
        // An empty value such as "system_id=" goes on to take, where fieldValue refuses it.
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            *error = tr("\"%1\" is not NAME=VALUE.").arg(assignment);
            return std::nullopt;
        }
        const QString name = assignment.left(equals).trimmed();
        const QString value = assignment.mid(equals + 1).trimmed();
        const ParameterTable::Row* row = ParameterTable::find(name);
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
        if (const auto refused = changes.take(name, value, xtal)) {
            *error = *refused;
            return std::nullopt;
        }
    }

    // What the command line alone can tell about the two values that depend on others.
    if (changes.m_nodeNumber && changes.m_znMode == false) {
        *error = nodeNumberNeedsZnMode();
        return std::nullopt;
    }
    // When only the time-out is given, its minimum is known only from the radio's rate, in
    // applyTo.
    if (changes.m_interfaceTimeout && changes.m_rate) {
        const int minimum = changes.m_rate->minimumTimeout;
        if (changes.m_interfaceTimeout->toInt() < minimum) {
            *error = FieldRule::of(Field::InterfaceTimeout).messageText(minimum);
            return std::nullopt;
        }
    }
    return changes;
}

std::optional<QString> ParameterChanges::applyTo(DecodedImage& image, int xtal,
                                                 QStringList* notes) const
{
    FormValues& f = image.form;
    // A member is copied only when it was given, so every unset parameter keeps the image's value.
    const auto put = [](const auto& change, auto& into) {
        if (change)
            into = *change;
    };

    put(m_rfChannel, f.rfChannel);
    put(m_systemId, f.systemId);
    put(m_txRetries, f.txRetries);
    put(m_broadcastAttempts, f.broadcastAttempts);
    put(m_destAddr, f.destAddr);
    put(m_key, f.key);
    put(m_modemMode, f.modemMode);
    put(m_parity, f.parityEnable);
    put(m_fullDuplex, f.fullDuplex);
    put(m_rtsEnable, f.rtsEnabled);
    put(m_encryption, f.encryption);
    put(m_znMode, f.znMode);
    if (m_roleIndex) {
        f.roleIndex = *m_roleIndex;
        image.role = static_cast<quint8>(*m_roleIndex + 1);
        image.roleValid = true;
    }

    // The node number goes into the image only with ZN mode on; a change that would not
    // reach the radio is refused rather than dropped.
    if (m_nodeNumber && !f.znMode)
        return nodeNumberNeedsZnMode();
    put(m_nodeNumber, f.nodeNumber);

    // Without a new rate, the minimum is worked out from the crystal and the image's current rate,
    // read before rateText is overwritten.
    const int minimum =
        m_rate ? m_rate->minimumTimeout : RateMath::minimumTimeoutFor(xtal, f.rateText);
    if (m_rate) {
        f.rateText = m_rate->text;
        f.divisor = QString::number(m_rate->divisor);
    }
    // An explicit time-out below the minimum is refused. Otherwise only a new rate triggers a
    // raise: with a minimum of 20, a time-out of 10 and no time-out given, the time-out becomes
    // "20" and a note is added.
    if (m_interfaceTimeout) {
        if (m_interfaceTimeout->toInt() < minimum)
            return FieldRule::of(Field::InterfaceTimeout).messageText(minimum);
        f.interfaceTimeout = *m_interfaceTimeout;
    } else if (m_rate && f.interfaceTimeout.toInt() < minimum) {
        notes->append(tr("Interface time-out raised from %1 to %2, the minimum at %3 baud.")
                          .arg(f.interfaceTimeout)
                          .arg(minimum)
                          .arg(m_rate->text));
        f.interfaceTimeout = QString::number(minimum);
    }
    return std::nullopt;
}
