#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include "core/image/parameter_catalogue.h"

// The user's manual tells each field's range in its table of fields; the parameter catalogue's
// field rules are what the window and qdm-cli enforce. Each is held against the other, so that a
// range changed in the rules cannot leave the manual behind.
class TestManualRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fieldRange_data();
    void fieldRange();
    void everyRowIsAField();

private:
    QHash<QString, QString> m_ranges; // the manual's rows: caption -> range cell
};

namespace {

// Every parameter typed into boxes, by the caption the window and the manual give it.
QList<const ParameterCatalogue::Row*> boxedParameters()
{
    QList<const ParameterCatalogue::Row*> rows;
    for (const ParameterCatalogue::Row& row : ParameterCatalogue::rows()) {
        if (row.rule)
            rows.append(&row);
    }
    return rows;
}

// How the manual names a lower bound that follows the interface baud rate.
const QString RateMinimum = QStringLiteral("the rate's minimum");

QStringList cells(const QString& row)
{
    QStringList out = row.trimmed().split(QLatin1Char('|'));
    // "| a | b |" splits into an empty piece before the first bar and after the last.
    out = out.mid(1, out.size() - 2);
    for (QString& cell : out)
        cell = cell.trimmed();
    return out;
}

} // namespace

void TestManualRanges::initTestCase()
{
    QFile file(QStringLiteral(QDM_MANUAL_SOURCE));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    const qsizetype header =
        lines.indexOf(QRegularExpression(QStringLiteral(R"(^\| *Field *\| *Range *\|.*\|\s*$)")));
    QVERIFY2(header >= 0, "the manual has no table of fields (| Field | Range | ... |)");
    // The header, the rule under it, then the rows up to the first line that is not one.
    for (qsizetype i = header + 2; i < lines.size() && lines.at(i).startsWith(QLatin1Char('|'));
         ++i) {
        const QStringList row = cells(lines.at(i));
        QVERIFY2(row.size() >= 2, qPrintable(lines.at(i)));
        QVERIFY2(!m_ranges.contains(row.at(0)), qPrintable("listed twice: " + row.at(0)));
        m_ranges.insert(row.at(0), row.at(1));
    }
    QVERIFY(!m_ranges.isEmpty());
}

void TestManualRanges::fieldRange_data()
{
    QTest::addColumn<int>("field");
    const auto rows = boxedParameters();
    for (int f = 0; f < rows.size(); ++f)
        QTest::newRow(rows.at(f)->caption) << f;
}

void TestManualRanges::fieldRange()
{
    QFETCH(int, field);
    const ParameterCatalogue::Row& row = *boxedParameters().at(field);
    const FieldRule& rule = *row.rule;
    const QString caption = QString::fromLatin1(row.caption);
    QVERIFY2(m_ranges.contains(caption), qPrintable("the manual does not list " + caption));

    const QString range = m_ranges.value(caption);
    static const QRegularExpression pattern(QStringLiteral("^(.+) to (\\S+)$"));
    const QRegularExpressionMatch match = pattern.match(range);
    QVERIFY2(match.hasMatch(), qPrintable(caption + ": '" + range + "' is not LOW to HIGH"));

    // Written as the field takes its values: hexadecimal for the address and MAC boxes.
    const int base = rule.base == FieldRule::Base::Hexadecimal ? 16 : 10;
    auto number = [base](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok, base);
        return ok ? value : -1;
    };
    if (rule.minimumIsTimeout)
        QCOMPARE(match.captured(1), RateMinimum);
    else
        QCOMPARE(number(match.captured(1)), rule.minimum);
    QCOMPARE(number(match.captured(2)), rule.maximum);
}

void TestManualRanges::everyRowIsAField()
{
    QStringList captions;
    for (const ParameterCatalogue::Row* row : boxedParameters())
        captions.append(QString::fromLatin1(row->caption));
    for (auto it = m_ranges.cbegin(); it != m_ranges.cend(); ++it)
        QVERIFY2(captions.contains(it.key()),
                 qPrintable("the manual gives a range for '" + it.key() + "', no field's caption"));
}

QTEST_APPLESS_MAIN(TestManualRanges)
#include "test_manual_ranges.moc"
