/*
 * Draws one form configuration from a seeded generator. First comes a base image of random bytes,
 * then a crystal, a rate, and each field within its rule's range; the form is then encoded over a
 * copy of the base. Every draw comes from the one generator in a fixed order, so the same seed
 * always yields the same configuration, and reordering the draws changes what every seed produces.
 * firstSeed() and count() let the environment choose the seed and the number of configurations, so
 * a failing one can be replayed.
 */
#include "support/random_configuration.h"

#include "core/image/image_encoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/rules/field_rule.h"
#include "core/rules/rate_math.h"

namespace {

constexpr quint32 FixedFirstSeed = 20261213;

} // namespace

RandomConfiguration::RandomConfiguration(quint32 seed) : m_seed(seed), m_random(seed)
{
    for (int address = 0; address < ParameterImage::Size; ++address)
        m_base.set(address, static_cast<quint8>(m_random.bounded(256)));

    m_xtal = crystals().at(int(m_random.bounded(qsizetype(crystals().size()))));
    // The rate is drawn before the time-out because the time-out's lower bound depends on the
    // crystal and the rate text.
    drawRate();

    using F = FieldRule::Field;
    const auto field = [this](F f) {
        const FieldRule& rule = FieldRule::of(f);
        return decimalIn(rule.minimum, rule.maximum);
    };
    m_form.rfChannel = field(F::RfChannel);
    m_form.txRetries = field(F::TxRetries);
    m_form.broadcastAttempts = field(F::BroadcastAttempts);
    m_form.systemId = field(F::SystemId);
    m_form.interfaceTimeout = decimalIn(RateMath::minimumTimeoutFor(m_xtal, m_form.rateText), 255);
    for (QString& box : m_form.destAddr)
        box = hexByte();
    for (QString& box : m_form.key)
        box = field(F::EncryptionKey);

    // Now and then no role at all, as a file with role byte 0 shows.
    m_form.roleIndex = m_random.bounded(8) == 0 ? -1 : int(m_random.bounded(2));
    m_form.znMode = m_random.bounded(2) == 1;
    // Outside ZN mode the node-number box shows the radio's last MAC byte and is not written.
    m_form.nodeNumber = m_form.znMode ? field(F::NodeNumber)
                                      : QString::number(m_base.value(ImageLayout::NodeNumber));
    m_form.modemMode = m_random.bounded(2) == 1;
    m_form.parityEnable = m_random.bounded(2) == 1;
    m_form.fullDuplex = m_random.bounded(2) == 1;
    m_form.rtsEnabled = m_random.bounded(2) == 1;
    m_form.encryption = m_random.bounded(2) == 1;
    m_form.multiBuild = m_random.bounded(2) == 1;

    m_image = m_base;
    // A true result from encode is treated as a failed encoding and aborts the whole run, naming
    // the seed.
    if (ImageEncoder::encode(m_form, m_image))
        qFatal("seed %u: the drawn form does not encode", m_seed);
}

const QList<int>& RandomConfiguration::crystals()
{
    static const QList<int> xtals{RateMath::DefaultXtal, 7372800, 11059200, 18432000};
    return xtals;
}

quint32 RandomConfiguration::firstSeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("QDM_ROUND_TRIP_SEED").toUInt(&ok);
    // A value that does not parse as an unsigned number falls back to the fixed seed.
    return ok ? seed : FixedFirstSeed;
}

int RandomConfiguration::count(int usual)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("QDM_ROUND_TRIP_COUNT", &ok);
    // Zero or a negative count also falls back to `usual`.
    return ok && count > 0 ? count : usual;
}

void RandomConfiguration::drawRate()
{
    // Mostly a listed rate the user could pick; otherwise a radio's own divisor, as a read
    // shows it, whatever list entry it falls on. Only what the crystal reaches within 3 %.
    for (;;) {
        QString text;
        int divisor = 0;
        // Three draws in four take a listed rate.
        if (m_random.bounded(4) != 0) {
            text = RateMath::standardRates().at(int(m_random.bounded(RateMath::StandardRateCount)));
            divisor = RateMath::chooseRate(m_xtal, text).divisor;
        } else {
            // bounded(1, 255) excludes its upper end, so the divisor lies in 1 to 254.
            divisor = int(m_random.bounded(1, 255));
            text = RateMath::entryForDivisor(m_xtal, divisor).text;
        }
        const RateMath::BaudChoice choice = RateMath::chooseRate(m_xtal, text);
        // Draws that fail the check are redrawn, so the loop ends only on an accepted rate.
        if (choice.inRange && choice.accepted) {
            m_form.rateText = text;
            m_form.divisor = QString::number(divisor);
            return;
        }
    }
}

QString RandomConfiguration::decimalIn(int minimum, int maximum)
{
    // The +1 makes the maximum reachable: a range of 0 to 255 draws from bounded(0, 256).
    return QString::number(m_random.bounded(minimum, maximum + 1));
}

QString RandomConfiguration::hexByte()
{
    return ImageText::hexByte(static_cast<quint8>(m_random.bounded(256)));
}

QString RandomConfiguration::describe() const
{
    // Both %1 take the seed, so the message also names the environment settings that replay it.
    return QStringLiteral("seed %1 (QDM_ROUND_TRIP_SEED=%1 QDM_ROUND_TRIP_COUNT=1 replays it): "
                          "crystal %2, rate \"%3\", divisor %4, time-out %5, ZN mode %6, "
                          "role %7, %8")
        .arg(m_seed)
        .arg(m_xtal)
        .arg(m_form.rateText, m_form.divisor, m_form.interfaceTimeout,
             m_form.znMode ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(m_form.roleIndex)
        .arg(m_form.multiBuild ? QStringLiteral("point-to-multipoint")
                               : QStringLiteral("point-to-point"));
}
