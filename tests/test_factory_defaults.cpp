/*
 * Tests for the main window's Show Defaults button (Command2). The button resets the form's fields
 * to the factory configuration and sets every image entry to 255. Each test gets a fresh
 * MainWindow built on a settings store that has just been cleared, inside a temporary directory,
 * with a MessageRecorder alive for the window's lifetime. The tests check the field values, the
 * key taken from the stored Default_Key, the greying of the encryption controls, and that nothing
 * changes while the command lock is held.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "gui/window/main_window.h"
#include "support/message_recorder.h"

namespace {

// The application name both for the store this file reads and writes and for the MainWindow it
// builds, so both use the same settings.
const QString App = QStringLiteral("qdm-defaults-test");

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
}

QStringList texts(const QList<QLineEdit*>& boxes)
{
    QStringList out;
    for (const QLineEdit* b : boxes)
        out.append(b->text());
    return out;
}

} // namespace

// Show Defaults: the factory configuration in the form and an image of 255s.
class TestFactoryDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fieldsAndImage_data();
    void fieldsAndImage();
    void encryptionGreysWhenSwitchedOff();
    void refusedWhileACommandRuns();

private:
    // Puts something other than the defaults everywhere Show Defaults writes.
    void scramble();

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestFactoryDefaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points user-scope settings at the temporary directory before any window exists, so the tests
    // read and write there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestFactoryDefaults::init()
{
    // The store is cleared before the window is built, so a Default_Key stored by an earlier data
    // row cannot reach this test's window.
    QSettings s = store();
    s.clear();
    s.sync();
    m_messages = std::make_unique<MessageRecorder>();
    m_window = std::make_unique<MainWindow>(App);
}

void TestFactoryDefaults::cleanup()
{
    // The window is destroyed before the recorder, the reverse of the order in which init created
    // them.
    m_window.reset();
    m_messages.reset();
}

// Sets every field that Show Defaults writes to a value that differs from its default, so each
// comparison after the click proves that field was actually written.
void TestFactoryDefaults::scramble()
{
    Ui::MainWindow& ui = m_window->ui();
    for (QCheckBox* c : {ui.RTSEnabled_Check, ui.ModemMode_Check, ui.ParityEnable_Check,
                         ui.DES_Check, ui.ZNMode_Check})
        c->setChecked(true);
    ui.FullDuplex_Check->setChecked(false);
    ui.CS_Box2->setCurrentIndex(0);
    for (QLineEdit* b : {ui.RFChan1, ui.TXRetries, ui.BCastCount, ui.sys1, ui.Text5, ui.DES_0,
                         ui.DES_1, ui.DES_2, ui.DES_3, ui.DES_4, ui.DES_5, ui.DES_6})
        b->setText(QStringLiteral("33"));
    for (QLineEdit* b : {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2, ui.Box_DestAddr_3,
                         ui.Box_DestAddr_4, ui.Box_DestAddr_5})
        b->setText(QStringLiteral("0A"));
}

void TestFactoryDefaults::fieldsAndImage_data()
{
    QTest::addColumn<int>("rateIndex");     // the interface baud rate selected beforehand
    QTest::addColumn<QString>("storedKey"); // Default_Key in the settings store, if any
    QTest::addColumn<QStringList>("key");   // what the key boxes show afterwards

    // The factory key shown when the store has no Default_Key, or when the stored one cannot be
    // read.
    const QStringList factoryKey{"18", "52", "86", "120", "154", "188", "222"};
    QTest::newRow("from 9600, factory key") << 3 << QString() << factoryKey;
    QTest::newRow("list already on 57600") << 8 << QString() << factoryKey;
    QTest::newRow("stored key") << 0 << "1,2,3,4,5,6,255"
                                << QStringList{"1", "2", "3", "4", "5", "6", "255"};
    // "1,2,x" is not a list of numbers, so the whole stored key is ignored and the factory key is
    // used instead.
    QTest::newRow("unreadable stored key gives the factory key") << 9 << "1,2,x" << factoryKey;
}

void TestFactoryDefaults::fieldsAndImage()
{
    QFETCH(int, rateIndex);
    QFETCH(QString, storedKey);
    QFETCH(QStringList, key);

    // A null QString means the row stores nothing; only then does the window see no Default_Key at
    // all.
    if (!storedKey.isNull()) {
        QSettings s = store();
        s.setValue(QStringLiteral("Settings/Default_Key"), storedKey);
        s.sync();
    }
    Ui::MainWindow& ui = m_window->ui();
    ui.KV_Baud_Comb_Box->setCurrentIndex(rateIndex);
    scramble();
    // A time-out typed since the rate was chosen; the defaults' own rate replaces it.
    ui.InterfaceTimeout_Box->setText(QStringLiteral("100"));
    const QString macCaption = ui.MAC_Label->text();
    const int systemConfig = ui.Combo2->currentIndex();

    QTest::mouseClick(ui.Command2, Qt::LeftButton);

    QCOMPARE(ui.RTSEnabled_Check->isChecked(), false);
    QCOMPARE(ui.ModemMode_Check->isChecked(), false);
    QCOMPARE(ui.ParityEnable_Check->isChecked(), false);
    QCOMPARE(ui.FullDuplex_Check->isChecked(), true);
    QCOMPARE(ui.DES_Check->isChecked(), false);
    QCOMPARE(ui.ZNMode_Check->isChecked(), false);
    QCOMPARE(ui.CS_Box2->currentText(), QStringLiteral("Client"));
    // Index 8 is 57600, whichever rate was selected before; the "list already on 57600" row starts
    // there too, to check that the dependent fields are still updated.
    QCOMPARE(ui.KV_Baud_Comb_Box->currentIndex(), 8);
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), QStringLiteral("57600"));
    QCOMPARE(ui.KV_BaudBox0->currentText(), QStringLiteral("252"));
    // The minimum and the box both follow the defaults' rate, replacing the "100" typed
    // beforehand.
    QCOMPARE(m_window->state().timeoutMinimum, 2);
    QCOMPARE(ui.InterfaceTimeout_Box->text(), QStringLiteral("2"));
    QCOMPARE(ui.RFChan1->text(), QStringLiteral("16"));
    QCOMPARE(ui.TXRetries->text(), QStringLiteral("16"));
    QCOMPARE(ui.BCastCount->text(), QStringLiteral("4"));
    QCOMPARE(ui.sys1->text(), QStringLiteral("1"));
    QCOMPARE(texts({ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2, ui.Box_DestAddr_3,
                    ui.Box_DestAddr_4, ui.Box_DestAddr_5}),
             QStringList(6, QStringLiteral("FF")));
    QCOMPARE(texts({ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3, ui.DES_4, ui.DES_5, ui.DES_6}), key);
    QCOMPARE(ui.Text5->text(), QStringLiteral("1"));

    // Every entry must be set and equal to 255; an unset entry would compare as an empty optional.
    for (int address = 0; address < ParameterImage::Size; ++address)
        QCOMPARE(m_window->image().at(address), std::optional<quint8>(255));

    // Not Show Defaults' business.
    QCOMPARE(ui.MAC_Label->text(), macCaption);
    QCOMPARE(ui.Combo2->currentIndex(), systemConfig);
    // The recorder stays empty, so Show Defaults succeeds without showing any message.
    QCOMPARE(m_messages->texts(), QStringList());
}

// With encryption on beforehand, switching it off greys the key, as a click would.
void TestFactoryDefaults::encryptionGreysWhenSwitchedOff()
{
    Ui::MainWindow& ui = m_window->ui();
    ui.DES_Check->setChecked(true);
    // The label starts black because encryption is on; after the click, both Label3 and DES_6 must
    // use their palettes' disabled colours.
    QCOMPARE(ui.Label3->palette().color(QPalette::WindowText), QColor(Qt::black));

    QTest::mouseClick(ui.Command2, Qt::LeftButton);

    const QColor grey = ui.Label3->palette().color(QPalette::Disabled, QPalette::WindowText);
    QVERIFY(grey != QColor(Qt::black));
    QCOMPARE(ui.Label3->palette().color(QPalette::WindowText), grey);
    QCOMPARE(ui.DES_6->palette().color(QPalette::Text),
             ui.DES_6->palette().color(QPalette::Disabled, QPalette::Text));
}

// While a radio command works on the image, Show Defaults leaves form and image alone.
void TestFactoryDefaults::refusedWhileACommandRuns()
{
    Ui::MainWindow& ui = m_window->ui();
    ui.RFChan1->setText(QStringLiteral("30"));
    {
        // The hold takes the command lock for this block only, and releases it when it goes out of
        // scope.
        const CommandLock::Hold radioCommand(m_window->commandLock());
        QVERIFY(radioCommand.held());
        QTest::mouseClick(ui.Command2, Qt::LeftButton);
        QCOMPARE(ui.RFChan1->text(), QStringLiteral("30"));
        // Entries 0 and 255, the first and last, stay unset, so no part of the image was written
        // while the lock was held.
        QVERIFY(!m_window->image().isSet(0));
        QVERIFY(!m_window->image().isSet(255));
    }
    QVERIFY(!m_window->commandLock().isHeld());

    // With the lock free, the same click now applies the defaults and does not keep the lock
    // afterwards.
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QCOMPARE(ui.RFChan1->text(), QStringLiteral("16"));
    QVERIFY(!m_window->commandLock().isHeld());
}

// QTEST_MAIN, unlike the guiless main of the format tests, creates the application object that the
// window's widgets need.
QTEST_MAIN(TestFactoryDefaults)
#include "test_factory_defaults.moc"
