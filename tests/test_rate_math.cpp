/*
 * Checks RateMath on its own: a divisor turns into a rate at a given crystal, and that rate is
 * matched against the standard list or shown as an extra entry text. In the other direction, an
 * entry's text gives a divisor, whether it is accepted and the minimum interface timeout, or is
 * marked out of range. Each entry also has a bit-time value.
 */
#include <QTest>

#include "core/rules/rate_math.h"

// The radio's rate arithmetic: divisor to rate and back, the 3 % window and the
// interface-timeout minimum.
class TestRateMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void divisorSelectsEntry_data();
    void divisorSelectsEntry();
    void chooseStandardRate_data();
    void chooseStandardRate();
    void chooseOutOfRange_data();
    void chooseOutOfRange();
    void bitTime_data();
    void bitTime();
};

void TestRateMath::divisorSelectsEntry_data()
{
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("index"); // -1: no standard entry matches
    QTest::addColumn<QString>("extraText");

    // The ten divisors map in order to indices 0 to 9 of the standard list, 1200 to 115200, as
    // chooseStandardRate_data pairs them.
    const int divisors[] = {64, 160, 208, 232, 240, 244, 248, 250, 252, 254};
    for (int i = 0; i < 10; ++i)
        QTest::addRow("divisor %d", divisors[i]) << divisors[i] << i << QString();
    // Extra entry texts begin with a space; a fractional rate shows three decimals, while a whole
    // one such as 900 shows none.
    QTest::newRow("divisor 100") << 100 << -1 << " 1476.923";
    QTest::newRow("divisor 0") << 0 << -1 << " 900";
    QTest::newRow("divisor 255") << 255 << -1 << " 230400";
}

void TestRateMath::divisorSelectsEntry()
{
    QFETCH(int, divisor);
    QFETCH(int, index);
    QFETCH(QString, extraText);

    const float rate = RateMath::rateForDivisor(RateMath::DefaultXtal, divisor);
    const auto match = RateMath::matchingEntry(rate, RateMath::standardRates());
    if (index >= 0) {
        QVERIFY(match.has_value());
        QCOMPARE(*match, index);
    } else {
        QVERIFY(!match.has_value());
        QCOMPARE(RateMath::extraEntryText(rate), extraText);
    }

    // The list entry the window selects for the divisor, in one step.
    const RateMath::ListEntry entry = RateMath::entryForDivisor(RateMath::DefaultXtal, divisor);
    QCOMPARE(entry.standardIndex.value_or(-1), index);
    QCOMPARE(entry.text, index >= 0 ? RateMath::standardRates().at(index) : extraText);
}

// The minimum timeout falls as the rate rises and stays at 2 from 28800 upwards.
void TestRateMath::chooseStandardRate_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("minimum");

    QTest::newRow("1200") << "1200" << 64 << 34;
    QTest::newRow("2400") << "2400" << 160 << 18;
    QTest::newRow("4800") << "4800" << 208 << 9;
    QTest::newRow("9600") << "9600" << 232 << 5;
    QTest::newRow("14400") << "14400" << 240 << 4;
    QTest::newRow("19200") << "19200" << 244 << 3;
    QTest::newRow("28800") << "28800" << 248 << 2;
    QTest::newRow("38400") << "38400" << 250 << 2;
    QTest::newRow("57600") << "57600" << 252 << 2;
    QTest::newRow("115200") << "115200" << 254 << 2;
    // An extra entry's own text, leading space included, is accepted back as input.
    QTest::newRow("extra entry 1476.923") << " 1476.923" << 100 << 28;
}

void TestRateMath::chooseStandardRate()
{
    QFETCH(QString, entry);
    QFETCH(int, divisor);
    QFETCH(int, minimum);

    const auto choice = RateMath::chooseRate(RateMath::DefaultXtal, entry);
    QVERIFY(choice.inRange);
    QVERIFY(choice.accepted);
    QCOMPARE(choice.divisor, divisor);
    QCOMPARE(choice.minimumTimeout, minimum);
}

void TestRateMath::chooseOutOfRange_data()
{
    QTest::addColumn<int>("xtal");
    QTest::addColumn<QString>("entry");

    QTest::newRow("extra entry from divisor 0") << RateMath::DefaultXtal << " 900";
    QTest::newRow("extra entry from divisor 255") << RateMath::DefaultXtal << " 230400";
    // 7372800 / (64 × 115200) = 1, which needs divisor 255, the same divisor the row above
    // rejects.
    QTest::newRow("115200 on a slow crystal") << 7372800 << "115200";
    QTest::newRow("not a number") << RateMath::DefaultXtal << "";
}

void TestRateMath::chooseOutOfRange()
{
    QFETCH(int, xtal);
    QFETCH(QString, entry);
    QVERIFY(!RateMath::chooseRate(xtal, entry).inRange);
}

void TestRateMath::bitTime_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("value");

    QTest::newRow("1200") << "1200" << 0;
    QTest::newRow("2400") << "2400" << 252;
    QTest::newRow("4800") << "4800" << 122;
    QTest::newRow("9600") << "9600" << 57;
    QTest::newRow("19200") << "19200" << 25;
    QTest::newRow("38400") << "38400" << 8;
    QTest::newRow("57600") << "57600" << 3;
    QTest::newRow("115200") << "115200" << 255;
    QTest::newRow("extra entry 1476.923") << " 1476.923" << 0;
}

void TestRateMath::bitTime()
{
    QFETCH(QString, entry);
    QFETCH(int, value);
    // The comparison is made against an optional, so an entry that yields no value also fails.
    QCOMPARE(RateMath::bitTimeValue(entry), std::optional<int>(value));
}

QTEST_APPLESS_MAIN(TestRateMath)
#include "test_rate_math.moc"
