/*
 * Checks what happens when a rate is picked in the MainWindow's interface-rate list. The window
 * then updates the divisor box, the interface time-out and the stored time-out minimum, or it
 * leaves all three alone and shows the "Unable to calculate" message. initTestCase points the
 * native user settings at a temporary folder once. init empties the QDM store before every test
 * function and data row, so a crystal frequency stored by one row never reaches the next. A
 * MessageRecorder collects what the window shows. selectionWhileBusyIsIgnored installs its own
 * message presenter so that a second selection happens while the first is still being handled.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/image/image_layout.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"
#include "support/sample_image.h"

namespace {
// The exact text choice() expects as the only recorded message whenever a row's unable column is
// true.
const QString UnableBaud = QStringLiteral("Unable to calculate selected baud rate.");
}

// Choosing an interface rate in the window: divisor, tolerance, minimum time-out, the extra
// entry, and a selection that arrives while the handler is still busy.
class TestBaudRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void choice_data();
    void choice();
    void standardChoiceRemovesExtraEntry();
    void selectionWhileBusyIsIgnored();

private:
    // Holds the redirected settings store for the whole test case; created once, its validity is
    // checked in initTestCase.
    QTemporaryDir m_dir;
};

// Redirects native user-scope QSettings into m_dir before any window exists, so every MainWindow
// built here reads and writes only the temporary store.
void TestBaudRate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestBaudRate::init()
{
    // Same organisation and application name the window uses, so clearing this store clears what
    // the next MainWindow reads.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                    AppSettings::executableBaseName());
    // Clearing and syncing writes the empty store to disk before the test builds its window;
    // without it a Settings/Xtal left by an earlier row would change the expected divisors.
    store.clear();
    store.sync();
}

void TestBaudRate::choice_data()
{
    // Each row names a crystal, a list index to select, and the divisor box text, time-out text,
    // timeout minimum and message expected after the selection.
    QTest::addColumn<QString>("xtal"); // as stored in the settings, empty for the default
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("divisor"); // KV_BaudBox0 afterwards
    QTest::addColumn<QString>("timeout"); // InterfaceTimeout_Box afterwards
    QTest::addColumn<int>("minimum");
    QTest::addColumn<bool>("unable");

    // Expected divisor and time-out minimum for each of the ten standard rates at the default
    // crystal, index for index; e.g. index 0 expects divisor 64 and minimum 34, index 3 expects
    // 232 and 5.
    const QStringList divisors{"64", "160", "208", "232", "240", "244", "248", "250", "252", "254"};
    const QList<int> minimums{34, 18, 9, 5, 4, 3, 2, 2, 2, 2};
    for (int i = 0; i < divisors.size(); ++i) {
        // The expected time-out text is the minimum itself: the sentinel time-out 77 set in
        // choice() is replaced by the new rate's minimum even though 77 is larger.
        QTest::addRow("default crystal, %s", qPrintable(RateMath::standardRates().at(i)))
            << QString() << i << divisors[i] << QString::number(minimums[i]) << minimums[i]
            << false;
    }
    // Beyond what divisor 254 reaches: nothing changes but the message.
    QTest::newRow("7372800 Hz, 115200 out of range") << "7372800" << 9 << "old"
                                                     << "77" << 7 << true;
    // At 7372800 Hz index 8 expects divisor 254, the highest the list uses, with minimum 2.
    QTest::newRow("7372800 Hz, 57600") << "7372800" << 8 << "254"
                                       << "2" << 2 << false;
    // The same rate as the default-crystal row of index 0 gives divisor 160 here instead of 64:
    // the divisor depends on the crystal while the minimum 34 follows the rate.
    QTest::newRow("7372800 Hz, 1200") << "7372800" << 0 << "160"
                                      << "34" << 34 << false;
    // Divisor 252 gives 43200: more than 3 % off. The divisor stays, the time-out follows 43200.
    QTest::newRow("11059200 Hz, 38400 beyond tolerance") << "11059200" << 7 << "old"
                                                         << "2" << 2 << true;
    // 900 is below what divisor 1 reaches at this crystal.
    QTest::newRow("above 1200 * 16320 Hz, 1200 out of range") << "19600000" << 0 << "old"
                                                              << "77" << 7 << true;
}

void TestBaudRate::choice()
{
    // The unable column also decides whether the message title is checked at the end.
    QFETCH(QString, xtal);
    QFETCH(int, index);
    QFETCH(QString, divisor);
    QFETCH(QString, timeout);
    QFETCH(int, minimum);
    QFETCH(bool, unable);

    // An empty xtal keeps the store that init cleared, so the window runs on its default crystal.
    if (!xtal.isEmpty()) {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                        AppSettings::executableBaseName());
        // Written before the window is built, so the window picks up this crystal instead of its
        // default.
        store.setValue(QStringLiteral("Settings/Xtal"), xtal);
    }
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    // Sentinel values: "old", "77" and 7 are ones no row expects as a computed result, so a row
    // that keeps them proves the handler left that field untouched.
    ui.KV_BaudBox0->setEditText(QStringLiteral("old"));
    ui.InterfaceTimeout_Box->setText(QStringLiteral("77"));
    window.state().timeoutMinimum = 7;

    // QComboBox emits its index change synchronously, so the handler has finished before the
    // comparisons below read the boxes.
    ui.KV_Baud_Comb_Box->setCurrentIndex(index);
    QCOMPARE(ui.KV_BaudBox0->currentText(), divisor);
    QCOMPARE(ui.InterfaceTimeout_Box->text(), timeout);
    QCOMPARE(window.state().timeoutMinimum, minimum);
    QCOMPARE(messages.texts(), unable ? QStringList{UnableBaud} : QStringList());
    // The title is read only when a message is expected; with no message, shown() holds nothing
    // and at(0) would fail.
    if (unable)
        QCOMPARE(messages.shown().at(0).title, "QDM Data Utility");
}

// The sample image with divisor 100, which is not one of the ten standard divisors, makes
// decodeImage add an eleventh list entry for it.
void TestBaudRate::standardChoiceRemovesExtraEntry()
{
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    window.image() = sampleImage();
    window.image().set(ImageLayout::BaudDivisor, 100);
    QVERIFY(window.decodeImage());
    // Ten standard rates plus the extra entry for divisor 100.
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), 11);

    // The eleventh entry stays while it is the one selected.
    ui.KV_Baud_Comb_Box->setCurrentIndex(10);
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), 11);

    // The extra entry sits at index 10, so removing it leaves index 1 on 2400.
    ui.KV_Baud_Comb_Box->setCurrentIndex(1);
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), 10);
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), "2400");
    // Divisor 160 and time-out 18 are what choice_data expects for index 1 at the default crystal,
    // which init restored for this test.
    QCOMPARE(ui.KV_BaudBox0->currentText(), "160");
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "18");
    // Choosing a standard rate after an unlisted one shows no message.
    QCOMPARE(messages.texts(), QStringList());
}

void TestBaudRate::selectionWhileBusyIsIgnored()
{
    MainWindow window;
    auto& ui = window.ui();
    // Set on the window's state directly instead of through the settings; at this crystal index 9
    // is out of range and shows a message.
    window.state().xtal = 7372800;
    ui.KV_BaudBox0->setEditText(QStringLiteral("old"));

    // While the out-of-range message is open, the user picks 1200.
    int shown = 0;
    // setPresenter returns the presenter it replaces, which is put back right after the selection.
    const auto previous = Messages::setPresenter([&](QMessageBox&) {
        ++shown;
        // A selection made from inside the handler's own message, i.e. while that handler is still
        // running.
        ui.KV_Baud_Comb_Box->setCurrentIndex(0);
        return QMessageBox::Ok;
    });
    // Index 9 is out of range at 7372800 Hz, so this shows the message and runs the presenter
    // above.
    ui.KV_Baud_Comb_Box->setCurrentIndex(9);
    Messages::setPresenter(previous);

    // One message only: the nested change to index 0 did not start a second handling with a
    // message of its own.
    QCOMPARE(shown, 1);
    // The list still shows the nested choice, while the divisor box kept its sentinel, so the
    // nested selection was not acted on.
    QCOMPARE(ui.KV_Baud_Comb_Box->currentIndex(), 0);
    QCOMPARE(ui.KV_BaudBox0->currentText(), "old");

    // Once the handler is done, the next choice is handled again.
    ui.KV_Baud_Comb_Box->setCurrentIndex(3);
    QCOMPARE(ui.KV_BaudBox0->currentText(), "244"); // 9600 at 7372800 Hz
}

// QTEST_MAIN, not the GUI-less variant, because the tests build a MainWindow with widgets.
QTEST_MAIN(TestBaudRate)
#include "test_baud_rate.moc"
