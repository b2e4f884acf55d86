/*
 * Checks that ManualLocation::find locates a manual under share/doc/qdm-data-utility beside a bin
 * folder, and that HelpMessage::show builds its box from a given manual path. A MessageRecorder
 * answers each box and records its text, buttons and informative text. A lambda opener records
 * each URL it is asked to open and returns whether a browser opened. An empty manual path gives a
 * box that only states where the manual can be found.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "gui/window/help_message.h"
#include "gui/window/manual_location.h"
#include "support/message_recorder.h"

// Help: where the installed manual is found, the box that offers to open it, and what the box
// says where the manual is not installed. The browser is stood in for by a recording opener.
class TestHelpMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installedManualIsFoundFromTheProgramsFolder();
    void offersTheInstalledManual_data();
    void offersTheInstalledManual();
    void saysWhereAManualNotInstalledIs();

private:
    // Parent for the message boxes; it is never shown.
    QWidget m_parent;
};

void TestHelpMessage::installedManualIsFoundFromTheProgramsFolder()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString docs = prefix.filePath(QStringLiteral("share/doc/qdm-data-utility"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(docs));

    // The folders alone are not enough: find stays empty until the manual file itself exists.
    QVERIFY(ManualLocation::find(bin).isEmpty());
    const QString manual = docs + QStringLiteral("/manual.html");
    QFile file(manual);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The exact string must match, so find returns the path in the same form as docs plus
    // "/manual.html".
    QCOMPARE(ManualLocation::find(bin), manual);
    // Another installation's folder does not see it.
    QVERIFY(ManualLocation::find(prefix.filePath(QStringLiteral("usr/bin"))).isEmpty());
}

void TestHelpMessage::offersTheInstalledManual_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("boxes");

    // Open opens the manual once, Ok opens nothing, and an opener returning false adds a second
    // box.
    QTest::newRow("opened") << QMessageBox::Open << true << 1 << 1;
    QTest::newRow("only OK") << QMessageBox::Ok << true << 0 << 1;
    QTest::newRow("no browser") << QMessageBox::Open << false << 1 << 2;
}

void TestHelpMessage::offersTheInstalledManual()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, browserOpens);
    QFETCH(int, opened);
    QFETCH(int, boxes);

    // The path need not exist, since the opener never touches the file.
    const QString manual = QStringLiteral("/opt/qdm/share/doc/qdm-data-utility/manual.html");
    QList<QUrl> urls;
    MessageRecorder recorder;
    recorder.answerNext(answer);
    HelpMessage::show(&m_parent, manual, [&](const QUrl& url) {
        urls.append(url);
        return browserOpens;
    });

    QCOMPARE(recorder.shown().size(), boxes);
    const MessageRecorder::Shown& help = recorder.shown().constFirst();
    QCOMPARE(help.text, QStringLiteral("See your instruction manual."));
    QCOMPARE(help.buttons, QMessageBox::Ok | QMessageBox::Open);
    // The informative text shows the path with the platform's native separators.
    QVERIFY2(help.informative.contains(QDir::toNativeSeparators(manual)),
             qPrintable(help.informative));
    QCOMPARE(urls.size(), opened);
    if (opened)
        QCOMPARE(urls.constFirst(), QUrl::fromLocalFile(manual));
    // Without a browser the user is told where the file is, to open it by hand.
    if (boxes > 1)
        QVERIFY(recorder.shown().at(1).text.contains(QDir::toNativeSeparators(manual)));
}

void TestHelpMessage::saysWhereAManualNotInstalledIs()
{
    int opened = 0;
    MessageRecorder recorder;
    recorder.answerNext(QMessageBox::Open); // there is no such button to press
    // The comma expression counts the call and still reports success.
    HelpMessage::show(&m_parent, QString(), [&](const QUrl&) { return ++opened, true; });

    QCOMPARE(recorder.shown().size(), 1);
    const MessageRecorder::Shown& help = recorder.shown().constFirst();
    QCOMPARE(help.text, QStringLiteral("See your instruction manual."));
    // With no installed manual, Ok is the only button, so nothing can be opened.
    QCOMPARE(help.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The box points to both the source copy and the online address of the manual.
    QVERIFY2(help.informative.contains(ManualLocation::sourcePath()), qPrintable(help.informative));
    QVERIFY2(help.informative.contains(ManualLocation::onlineAddress().toString()),
             qPrintable(help.informative));
    QCOMPARE(opened, 0);
}

QTEST_MAIN(TestHelpMessage)
#include "test_help_message.moc"
