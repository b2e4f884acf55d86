#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The radio derives its interface rate from its crystal through an 8-bit divisor:
//     rate = xtal / ((256 - divisor) * 64)
// These functions keep the radio's own arithmetic, including where it rounds to single
// precision, so that the program agrees with the radio on which list entry a divisor means.
namespace RateMath {

constexpr int DefaultXtal = 14745600;
constexpr int StandardRateCount = 10;

// The ten standard interface rates, in list order.
[[nodiscard]] const QStringList& standardRates();

// Nearest whole number, halves to the even neighbour.
[[nodiscard]] double nearestEven(double x);

// Reads a rate list entry (a leading blank is allowed). Nothing when it is not a number.
[[nodiscard]] std::optional<double> parseRate(const QString& text);

// The rate a divisor gives, in single precision.
[[nodiscard]] float rateForDivisor(int xtal, int divisor);

// Index of the first of the given entries that lies strictly within 3 % of the rate.
[[nodiscard]] std::optional<int> matchingEntry(float rate, const QStringList& entries);

// A rate as the list shows a non-standard entry: a leading blank, up to seven significant
// digits, no trailing zeros (1476.9231 gives " 1476.923").
[[nodiscard]] QString extraEntryText(float rate);

// The rate list's entry for a divisor: the first standard entry within 3 % of the rate the
// divisor gives, or else the one extra entry the list takes for an unlisted rate.
struct ListEntry
{
    std::optional<int> standardIndex; // nothing: the extra entry
    QString text;                     // the entry's text, as the list shows it
};

[[nodiscard]] ListEntry entryForDivisor(int xtal, int divisor);

// Outcome of choosing an interface rate in the list.
struct BaudChoice
{
    bool inRange = false;  // the crystal can reach this rate at all
    bool accepted = false; // the achievable rate is within 3 %; only then is the divisor used
    int divisor = 0;
    int minimumTimeout = 0; // in 0.5 ms units; meaningful only when inRange
};

[[nodiscard]] BaudChoice chooseRate(int xtal, const QString& entryText);

// The lower bound of the interface time-out once this entry has been chosen: 0 when the
// crystal cannot reach the rate, as before any choice.
[[nodiscard]] int minimumTimeoutFor(int xtal, const QString& entryText);

// Interface bit-time value (image address 63) for the chosen list entry. Nothing when the
// entry is not a number.
[[nodiscard]] std::optional<int> bitTimeValue(const QString& entryText);

} // namespace RateMath
