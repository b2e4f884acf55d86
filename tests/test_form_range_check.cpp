/*
 * Starts from a form whose fields all pass, overwrites the text of a single field through put,
 * sets ZN mode, MAC box visibility and the time-out minimum from the data row, and asks
 * FormRangeCheck::firstViolation for the first failing field. Each row gives the expected
 * parameter name, index and message, or an empty name when the form should pass. A second call
 * then also pushes the interface time-out out of range, to check which of two failing fields is
 * reported.
 */
#include <QTest>

#include "core/image/form_values.h"
#include "core/rules/form_range_check.h"

// The last check before a form goes to the radio: each field against its own range, with its
// own message, whatever way its text got there.
class TestFormRangeCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstViolation_data();
    void firstViolation();
};

namespace {

// A form whose every field lies within its range.
FormValues validForm()
{
    FormValues v;
    v.rfChannel = QStringLiteral("16");
    v.txRetries = QStringLiteral("3");
    v.broadcastAttempts = QStringLiteral("2");
    v.systemId = QStringLiteral("0");
    v.interfaceTimeout = QStringLiteral("10");
    v.nodeNumber = QStringLiteral("5");
    // Channel 16 sits at its minimum and the destination and key bytes below sit at their maxima,
    // so every row also checks that the range bounds are accepted.
    v.divisor = QStringLiteral("232");
    v.rateText = QStringLiteral("9600");
    v.destAddr.fill(QStringLiteral("FF"));
    v.key.fill(QStringLiteral("255"));
    v.roleIndex = 1;
    return v;
}

// Where a row's text goes: "rfChannel", "dest2", "key6", "mac1" and the like.
void put(FormValues& v, const QString& where, const QString& text)
{
    // Only the final character is read: "key6" gives 6, a two-digit suffix would lose its first
    // digit, and names with no trailing digit give -1, which only the scalar fields use.
    const int index = where.back().isDigit() ? where.back().digitValue() : -1;
    if (where == QLatin1String("rfChannel"))
        v.rfChannel = text;
    else if (where == QLatin1String("txRetries"))
        v.txRetries = text;
    else if (where == QLatin1String("broadcastAttempts"))
        v.broadcastAttempts = text;
    else if (where == QLatin1String("systemId"))
        v.systemId = text;
    else if (where == QLatin1String("interfaceTimeout"))
        v.interfaceTimeout = text;
    else if (where == QLatin1String("nodeNumber"))
        v.nodeNumber = text;
    else if (where.startsWith(QLatin1String("dest")))
        v.destAddr.at(index) = text;
    else if (where.startsWith(QLatin1String("key")))
        v.key.at(index) = text;
    else if (where.startsWith(QLatin1String("mac")))
        v.mac.at(index).text = text;
    else
        QFAIL(qPrintable(where));
}

} // namespace

void TestFormRangeCheck::firstViolation_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("znMode");
    QTest::addColumn<bool>("macShown");
    QTest::addColumn<int>("timeoutMinimum");
    QTest::addColumn<QString>("field"); // the parameter; empty when the form passes
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");

    const QString rf =
        QStringLiteral("Channel Number has a minimum value of 16 and a maximum value of 47.");
    const QString node = QStringLiteral("Node Number should be between 1 and 255.");
    const QString dest =
        QStringLiteral("Destination Address sections must be set between 0 and FF.");
    const QString mac = QStringLiteral("MAC sections must be set between 0 and FF.");
    const QString none;

    // 47 is the channel's maximum, so an in-range upper bound passes.
    QTest::newRow("all in range") << "rfChannel"
                                  << "47" << false << false << 0 << none << -1 << QString();
    QTest::newRow("channel 5") << "rfChannel"
                               << "5" << false << false << 0 << "rf_channel" << -1 << rf;
    QTest::newRow("channel 48") << "rfChannel"
                                << "48" << false << false << 0 << "rf_channel" << -1 << rf;
    // Empty text fails with the same message as an out-of-range number.
    QTest::newRow("channel empty") << "rfChannel"
                                   << "" << false << false << 0 << "rf_channel" << -1 << rf;
    QTest::newRow("retries 256") << "txRetries"
                                 << "256" << false << false << 0 << "tx_retries" << -1
                                 << "Transmit Retries has a maximum value of 255.";
    // Text that is not a number is reported with the field's maximum-value message.
    QTest::newRow("broadcast attempts not a number")
        << "broadcastAttempts"
        << "1x" << false << false << 0 << "broadcast_attempts" << -1
        << "Broadcast Attempts has a maximum value of 255.";
    QTest::newRow("system id 300") << "systemId"
                                   << "300" << false << false << 0 << "system_id" << -1
                                   << "System Identification has a maximum value of 255.";
    QTest::newRow("destination byte 100")
        << "dest2"
        << "100" << false << false << 0 << "destination_address" << 2 << dest;
    // Destination bytes are read as hex, and lower-case letters count.
    QTest::newRow("destination byte in small letters")
        << "dest5"
        << "fe" << false << false << 0 << none << -1 << QString();
    QTest::newRow("key byte 256") << "key6"
                                  << "256" << false << false << 0 << "key" << 6
                                  << "DES sections have a maximum value of 255.";
    QTest::newRow("node 0 with ZN mode")
        << "nodeNumber"
        << "0" << true << false << 0 << "node_number" << -1 << node;
    QTest::newRow("node empty with ZN mode")
        << "nodeNumber"
        << "" << true << false << 0 << "node_number" << -1 << node;
    // Node number is checked only in ZN mode; outside it, 0 passes.
    QTest::newRow("node 0 without ZN mode: not written")
        << "nodeNumber"
        << "0" << false << false << 0 << none << -1 << QString();
    // The time-out minimum comes from the caller, so 4 fails and 5 passes when it is 5, and the
    // message names that minimum.
    QTest::newRow("time-out below the minimum")
        << "interfaceTimeout"
        << "4" << false << false << 5 << "interface_timeout" << -1
        << "Interface Timeout must be set between 5 and 255.";
    QTest::newRow("time-out at the minimum")
        << "interfaceTimeout"
        << "5" << false << false << 5 << none << -1 << QString();
    QTest::newRow("shown MAC box ZZ") << "mac1"
                                      << "ZZ" << false << true << 0 << "mac_address" << 1 << mac;
    // A shown MAC box that is empty passes, unlike an empty channel.
    QTest::newRow("shown MAC box empty: not written")
        << "mac1"
        << "" << false << true << 0 << none << -1 << QString();
    // Hidden MAC boxes are skipped whatever their text.
    QTest::newRow("hidden MAC box ZZ: not written")
        << "mac1"
        << "ZZ" << false << false << 0 << none << -1 << QString();
}

void TestFormRangeCheck::firstViolation()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(bool, znMode);
    QFETCH(bool, macShown);
    QFETCH(int, timeoutMinimum);
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(QString, message);

    // A valid base form means the only violation is the one that put introduces.
    FormValues values = validForm();
    values.znMode = znMode;
    // "0A" keeps every MAC entry in range, so only mac1's row text can fail; the flag decides
    // whether the entries are checked at all.
    for (auto& entry : values.mac)
        entry = {QStringLiteral("0A"), macShown};
    put(values, where, text);

    const auto violation = FormRangeCheck::firstViolation(values, timeoutMinimum);
    QCOMPARE(violation.has_value(), !field.isEmpty());
    // Passing rows stop here, so the dereference below only runs when a violation exists and
    // time-out 300 adds a second one.
    if (!violation)
        return;
    QCOMPARE(QString::fromLatin1(violation->parameter->name), field);
    QCOMPARE(violation->index, index);
    QCOMPARE(violation->message, message);

    // Of two fields out of range, the one first in the window's tab order is named.
    values.interfaceTimeout = QStringLiteral("300");
    // MAC rows expect interface_timeout, because the MAC boxes come after the time-out in tab
    // order; every other failing field comes before it and stays the one reported.
    QCOMPARE(QString::fromLatin1(
                 FormRangeCheck::firstViolation(values, timeoutMinimum)->parameter->name),
             field == QLatin1String("mac_address") ? QStringLiteral("interface_timeout") : field);
}

QTEST_GUILESS_MAIN(TestFormRangeCheck)
#include "test_form_range_check.moc"
