/*
 * Reproduces the radio's rate arithmetic in both directions. From a divisor, rateForDivisor gives
 * the rate, and entryForDivisor finds its list entry through the 3 % window. From a list entry,
 * chooseRate finds the divisor and checks whether its achievable rate passes the same window; it
 * also computes the minimum interface time-out, which minimumTimeoutFor exposes. bitTimeValue
 * works from the entry text alone.
 */
#include "core/rules/rate_math.h"

#include <cmath>

namespace RateMath {

const QStringList& standardRates()
{
    static const QStringList rates{"1200",  "2400",  "4800",  "9600",  "14400",
                                   "19200", "28800", "38400", "57600", "115200"};
    return rates;
}

double nearestEven(double x)
{
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(x);
}

std::optional<double> parseRate(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // isfinite keeps out any infinite or NaN value as not a rate.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

float rateForDivisor(int xtal, int divisor)
{
    // With the default crystal, divisor 252 gives 14745600 / (4 * 64) = 57600.
    return static_cast<float>(static_cast<double>(xtal) / ((256.0 - divisor) * 64.0));
}

namespace {

// The radio's window: strictly between 97 % and 103 % of the rate, each bound kept in single
// precision.
bool withinWindow(float rate, const QString& entryText)
{
    const auto value = parseRate(entryText);
    if (!value)
        return false;
    const float low = static_cast<float>(static_cast<double>(rate) * 0.97);
    const float high = static_cast<float>(static_cast<double>(rate) * 1.03);
    const double whole = nearestEven(*value);
    const float single = static_cast<float>(*value);
    // For 57600 the window is 55872 to 59328; the low bound is compared with the rounded entry,
    // the high bound with its single-precision value.
    return low < whole && single < high;
}

} // namespace

std::optional<int> matchingEntry(float rate, const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (withinWindow(rate, entries.at(i)))
            return i;
    }
    return std::nullopt;
}

QString extraEntryText(float rate)
{
    QString digits = QString::number(static_cast<double>(rate), 'g', 7);
    digits.replace(QLatin1Char('e'), QLatin1Char('E'));
    // Only a non-negative rate gets the leading blank; a negative one starts with its minus sign.
    return rate >= 0 ? QLatin1Char(' ') + digits : digits;
}

ListEntry entryForDivisor(int xtal, int divisor)
{
    const float rate = rateForDivisor(xtal, divisor);
    if (const auto match = matchingEntry(rate, standardRates()))
        return {*match, standardRates().at(*match)};
    return {std::nullopt, extraEntryText(rate)};
}

BaudChoice chooseRate(int xtal, const QString& entryText)
{
    BaudChoice choice;
    const auto value = parseRate(entryText);
    if (!value)
        return choice;
    const double f = xtal;
    const double b = nearestEven(*value);
    // The reachable span runs from divisor 1 (f / 16320) to 3 % above divisor 254 (f / 128); with
    // the default crystal that is about 903.5 to 118656.
    choice.inRange = f / 16320.0 <= b && nearestEven(f / 128.0) * 1.03 >= b;
    if (!choice.inRange)
        return choice;

    // For 57600: 256 - 14745600 / (57600 * 64) = 256 - 4 = 252.
    choice.divisor = static_cast<int>(nearestEven(256.0 - f / (b * 64.0)));
    const float achievable = rateForDivisor(xtal, choice.divisor);
    choice.accepted = withinWindow(achievable, entryText);

    // Two ten-bit characters at the achievable rate, in 0.5 ms units, plus one; never below 2.
    const float twoCharacters = static_cast<float>(2.0 * (10.0 / static_cast<double>(achievable)));
    const int minimum =
        static_cast<int>(nearestEven(static_cast<double>(twoCharacters) / 0.0005)) + 1;
    choice.minimumTimeout = minimum < 2 ? 2 : minimum;
    return choice;
}

int minimumTimeoutFor(int xtal, const QString& entryText)
{
    const BaudChoice choice = chooseRate(xtal, entryText);
    // A reachable rate yields its minimum even when its divisor is not accepted.
    return choice.inRange ? choice.minimumTimeout : 0;
}

std::optional<int> bitTimeValue(const QString& entryText)
{
    const auto t = parseRate(entryText);
    if (!t)
        return std::nullopt;
    const double r = nearestEven(*t);
    if (r < 2400)
        return 0;
    if (r > 57600)
        return 255;
    // At 9600: (1/9600 - 0.000012) / 0.0000016 = 57.6, truncated to 57; the 0 and 255 limits test
    // the rounded rate.
    return static_cast<int>(std::trunc((1.0 / *t - 0.000012) / 0.0000016));
}

} // namespace RateMath
