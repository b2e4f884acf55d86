/*
 * Drives one MainWindow, shared by every test, through its numeric boxes with FormTypist key
 * scripts, and checks four things after each script: the box's text, the focused widget, the
 * selection, and what MessageRecorder caught. initTestCase must run first, because it redirects
 * settings and shows and activates the window, and focus changes need an active window. Before
 * every test, init parks the focus and clears the recorder, so nothing left over from an earlier
 * test leaks into the next one's checks. keystrokes is driven by rows covering four kinds of box:
 * decimal, hexadecimal address, key and MAC. The other tests look at how the focus arrives and
 * leaves: Tab, Shift+Tab, clicks, program calls, and the activation, popup and menu-bar reasons.
 */
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "gui/window/main_window.h"
#include "support/form_typist.h"
#include "support/message_recorder.h"

// The numeric boxes of the main window, typed into key by key: what each box ends up holding,
// where the focus goes and which message appears.
class TestFieldEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests and builds the window every test then shares.
    void initTestCase();
    void init();
    void keystrokes_data();
    void keystrokes();
    void messageFollowsTheFocus();
    void enteringSelectsAll_data();
    void enteringSelectsAll();
    void focusWithoutVisitReason_data();
    void focusWithoutVisitReason();
    void backToABoxLeftUnchecked();

private:
    // Looks up a widget of the shared window by object name; a missing name aborts the whole run,
    // because QVERIFY returns void and cannot be used in a helper that returns a pointer.
    [[nodiscard]] QWidget* widget(const QString& name) const;
    // Like widget, but also aborts when the named widget is not a QLineEdit.
    [[nodiscard]] QLineEdit* box(const QString& name) const;
    void parkFocus();

    // Holds the redirected settings. Members are destroyed in reverse order: the recorder first,
    // then the window, then this directory. So the window is gone before its settings folder is
    // removed.
    QTemporaryDir m_dir;
    // Shared by every test and row, so box texts carry over; each row sets the text it depends on
    // before typing.
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestFieldEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points user-scope native settings at the temporary directory, so no run reads or writes the
    // real user's settings; this must happen before the window is constructed.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_messages = std::make_unique<MessageRecorder>();
    m_window = std::make_unique<MainWindow>(QStringLiteral("qdm-field-editor-test"));
    m_window->show();
    m_window->activateWindow();
    // Focus-in and focus-out events, which all these tests depend on, only flow to an active
    // window; the test fails here if activation never comes.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFieldEditor::init()
{
    // Parks the focus before clearing the recorder, so a message raised by a box the previous test
    // left focused is delivered and discarded now rather than recorded by this test.
    parkFocus();
    m_messages->clear();
    // Rows that test the interface-timeout minimum set their own value; every other test runs with
    // a minimum of 0, under which a timeout of 0 is accepted.
    m_window->state().timeoutMinimum = 0;
}

QWidget* TestFieldEditor::widget(const QString& name) const
{
    auto* w = m_window->findChild<QWidget*>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}

QLineEdit* TestFieldEditor::box(const QString& name) const
{
    auto* e = qobject_cast<QLineEdit*>(widget(name));
    if (!e)
        qFatal("%s is no text box", qPrintable(name));
    return e;
}

// Moves the focus to a control that has no editor, letting any pending leave check finish.
void TestFieldEditor::parkFocus()
{
    widget(QStringLiteral("Command2"))->setFocus(Qt::OtherFocusReason);
    // Delivers posted events now, so a check triggered by leaving the previous box completes
    // before the caller goes on.
    QCoreApplication::sendPostedEvents();
}

void TestFieldEditor::keystrokes_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("initial");
    // Written into the window state just before typing; only the InterfaceTimeout rows use a
    // non-zero value.
    QTest::addColumn<int>("timeoutMinimum");
    // A FormTypist script as these rows use it: plain characters are keys, and braced names such
    // as {Tab}, {Esc}, {Ctrl+A} or {Paste:12a} stand for one special key or a paste.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");     // the box's text afterwards
    QTest::addColumn<QString>("focus");    // where the focus is afterwards
    QTest::addColumn<QString>("selected"); // the box's selected text, while it has the focus
    QTest::addColumn<QString>("message");  // the one message shown, if any

    const QString rfMsg =
        QStringLiteral("Channel Number has a minimum value of 16 and a maximum value of 47.");
    const QString sysMsg = QStringLiteral("System Identification has a maximum value of 255.");
    const QString nodeMsg = QStringLiteral("Node Number should be between 1 and 255.");
    const QString desMsg = QStringLiteral("DES sections have a maximum value of 255.");
    const QString macMsg = QStringLiteral("MAC sections must be set between 0 and FF.");
    // An empty message means the row expects no message at all, because keystrokes compares
    // against an empty list in that case.
    const QString none;

    // Decimal single boxes.
    QTest::newRow("007 shows 7") << "BCastCount"
                                 << "4" << 0 << "007{Tab}"
                                 << "7"
                                 << "sys1"
                                 << "" << none;
    // Leading zeros are dropped when the box is left: 000 becomes 0, just as 007 became 7.
    QTest::newRow("000 shows 0") << "BCastCount"
                                 << "4" << 0 << "000{Tab}"
                                 << "0"
                                 << "sys1"
                                 << "" << none;
    // Channels run from 16 to 47. A rejected value restores the text the box had on entry, but the
    // focus still moves on to the next box.
    QTest::newRow("channel 5 rejected") << "RFChan1"
                                        << "20" << 0 << "5{Tab}"
                                        << "20"
                                        << "TXRetries"
                                        << "" << rfMsg;
    QTest::newRow("channel 48 rejected") << "RFChan1"
                                         << "20" << 0 << "48{Tab}"
                                         << "20"
                                         << "TXRetries"
                                         << "" << rfMsg;
    // The restored text is whatever the box held on entry, even when that was empty.
    QTest::newRow("channel entered empty goes back to empty") << "RFChan1"
                                                              << "" << 0 << "5{Tab}"
                                                              << ""
                                                              << "TXRetries"
                                                              << "" << rfMsg;
    // The channel box holds at most two digits, so the 3 is dropped. With no Tab typed, the focus
    // stays put.
    QTest::newRow("channel takes no third digit") << "RFChan1"
                                                  << "" << 0 << "123"
                                                  << "12"
                                                  << "RFChan1"
                                                  << "" << none;
    QTest::newRow("channel 47 kept") << "RFChan1"
                                     << "20" << 0 << "47{Tab}"
                                     << "47"
                                     << "TXRetries"
                                     << "" << none;
    QTest::newRow("retries accept 1") << "TXRetries"
                                      << "16" << 0 << "1{Tab}"
                                      << "1"
                                      << "BCastCount"
                                      << "" << none;
    // Single boxes take up to three digits and, unlike address and key boxes, never move on by
    // themselves.
    QTest::newRow("single box does not move on when full") << "TXRetries"
                                                           << "" << 0 << "123"
                                                           << "123"
                                                           << "TXRetries"
                                                           << "" << none;
    QTest::newRow("system id 256 rejected") << "sys1"
                                            << "12" << 0 << "256{Tab}"
                                            << "12"
                                            << "Box_DestAddr_0"
                                            << "" << sysMsg;
    // Text5 is one of the boxes keystrokes shows only for the duration of a row.
    QTest::newRow("node 0 rejected") << "Text5"
                                     << "7" << 0 << "0{Tab}"
                                     << "7"
                                     << "Settings_Port_Box2"
                                     << "" << nodeMsg;
    QTest::newRow("node 255 kept") << "Text5"
                                   << "7" << 0 << "255{Tab}"
                                   << "255"
                                   << "Settings_Port_Box2"
                                   << "" << none;
    QTest::newRow("node 256 rejected") << "Text5"
                                       << "7" << 0 << "256{Tab}"
                                       << "7"
                                       << "Settings_Port_Box2"
                                       << "" << nodeMsg;
    QTest::newRow("timeout 0 before any baud rate") << "InterfaceTimeout_Box"
                                                    << "9" << 0 << "0{Tab}"
                                                    << "0"
                                                    << "Command2"
                                                    << "" << none;
    // With a minimum of 5, typing 4 is rejected, and the message's lower bound follows the state
    // value rather than a fixed number.
    QTest::newRow("timeout below the minimum")
        << "InterfaceTimeout_Box"
        << "9" << 5 << "4{Tab}"
        << "9"
        << "Command2"
        << ""
        << "Interface Timeout must be set between 5 and 255.";
    QTest::newRow("timeout at the minimum") << "InterfaceTimeout_Box"
                                            << "9" << 5 << "5{Tab}"
                                            << "5"
                                            << "Command2"
                                            << "" << none;
    // Focusing the box selected 255, so the 7 replaces the whole selection instead of being
    // refused by a full box.
    QTest::newRow("full box overtyped while selected") << "TXRetries"
                                                       << "255" << 0 << "7"
                                                       << "7"
                                                       << "TXRetries"
                                                       << "" << none;
    // {End} drops the selection and puts the caret after three digits, so the box is full and the
    // 7 is refused.
    QTest::newRow("full box refuses a digit unselected") << "TXRetries"
                                                         << "255" << 0 << "{End}7"
                                                         << "255"
                                                         << "TXRetries"
                                                         << "" << none;
    QTest::newRow("Backspace in a full box") << "TXRetries"
                                             << "255" << 0 << "{End}{Bksp}"
                                             << "25"
                                             << "TXRetries"
                                             << "" << none;
    // Esc undoes all edits made since entry, not only the last key.
    QTest::newRow("Esc after edits, decimal") << "sys1"
                                              << "12" << 0 << "3{Bksp}45{Esc}"
                                              << "12"
                                              << "sys1"
                                              << "" << none;
    // Only digits reach the box. Enter neither inserts anything nor moves the focus in a single
    // box.
    QTest::newRow("letters, signs and Enter discarded") << "sys1"
                                                        << "" << 0 << "a-{Enter}1 x"
                                                        << "1"
                                                        << "sys1"
                                                        << "" << none;
    // The keyboard paste shortcut is ignored, so the text stays 12.
    QTest::newRow("Control-V discarded") << "sys1"
                                         << "12" << 0 << "{End}{Ctrl+V}"
                                         << "12"
                                         << "sys1"
                                         << "" << none;
    QTest::newRow("Ctrl+A then a digit overtypes a full box") << "TXRetries"
                                                              << "255" << 0 << "{End}{Ctrl+A}7"
                                                              << "7"
                                                              << "TXRetries"
                                                              << "" << none;
    // Ctrl+A selects the two digits, but a key box only moves on once it holds three, so the focus
    // stays and 25 stays selected.
    QTest::newRow("Ctrl+A in a key box one short of full stays") << "DES_2"
                                                                 << "25" << 0 << "{End}{Ctrl+A}"
                                                                 << "25"
                                                                 << "DES_2"
                                                                 << "25" << none;
    QTest::newRow("Ctrl+A then Del empties an address box") << "Box_DestAddr_3"
                                                            << "AB" << 0 << "{Home}{Ctrl+A}{Del}"
                                                            << ""
                                                            << "Box_DestAddr_3"
                                                            << "" << none;
    // Hex letters are shown in upper case: e replaces the selected 0F as E.
    QTest::newRow("Ctrl+A then a letter overtypes a MAC box") << "MAC_1"
                                                              << "0F" << 0 << "{End}{Ctrl+A}e"
                                                              << "E"
                                                              << "MAC_1"
                                                              << "" << none;
    // Trace: the caret starts after 123; Left then Del removes 3, giving 12; Left then Del removes
    // 2, giving 1.
    QTest::newRow("arrows and Del edit in place") << "sys1"
                                                  << "123" << 0 << "{End}{Left}{Del}{Left}{Del}"
                                                  << "1"
                                                  << "sys1"
                                                  << "" << none;
    // A pasted value is judged as a whole when the box is left; a non-digit makes the whole value
    // out of range, so 12 comes back.
    QTest::newRow("pasted 12a rejected") << "sys1"
                                         << "12" << 0 << "{Paste:12a}{Tab}"
                                         << "12"
                                         << "Box_DestAddr_0"
                                         << "" << sysMsg;
    QTest::newRow("pasted -1 rejected") << "sys1"
                                        << "12" << 0 << "{Paste:-1}{Tab}"
                                        << "12"
                                        << "Box_DestAddr_0"
                                        << "" << sysMsg;

    // Destination address: two hexadecimal digits per box, moving on by itself.
    QTest::newRow("dest a shows A") << "Box_DestAddr_0"
                                    << "" << 0 << "a"
                                    << "A"
                                    << "Box_DestAddr_0"
                                    << "" << none;
    QTest::newRow("dest g does nothing") << "Box_DestAddr_0"
                                         << "" << 0 << "g"
                                         << ""
                                         << "Box_DestAddr_0"
                                         << "" << none;
    // The 7 replaces the selected FF, and leaving the box pads it to two digits: 07.
    QTest::newRow("dest 7 shows 07") << "Box_DestAddr_0"
                                     << "FF" << 0 << "7{Tab}"
                                     << "07"
                                     << "Box_DestAddr_1"
                                     << "" << none;
    QTest::newRow("dest AB moves on") << "Box_DestAddr_0"
                                      << "" << 0 << "ab"
                                      << "AB"
                                      << "Box_DestAddr_1"
                                      << "" << none;
    // The last address box moves on into the first key box.
    QTest::newRow("sixth dest moves on to the key") << "Box_DestAddr_5"
                                                    << "" << 0 << "12"
                                                    << "12"
                                                    << "DES_0"
                                                    << "" << none;
    // The G is not a hex digit, but in a box holding one digit it still moves the focus on, and
    // the 7 is padded to 07.
    QTest::newRow("dest G one short of full moves on") << "Box_DestAddr_2"
                                                       << "FF" << 0 << "7G"
                                                       << "07"
                                                       << "Box_DestAddr_3"
                                                       << "" << none;
    QTest::newRow("dest Enter one short of full moves on") << "Box_DestAddr_2"
                                                           << "FF" << 0 << "c{Enter}"
                                                           << "0C"
                                                           << "Box_DestAddr_3"
                                                           << "" << none;
    // An address box emptied and then left gets back its entry text; a MAC box left empty stays
    // empty.
    QTest::newRow("dest emptied gets its text back") << "Box_DestAddr_1"
                                                     << "3C" << 0 << "{Del}{Tab}"
                                                     << "3C"
                                                     << "Box_DestAddr_2"
                                                     << "" << none;
    // Esc restores the entry text and selects it again, so the next key overtypes it.
    QTest::newRow("dest Esc selects the restored text") << "Box_DestAddr_1"
                                                        << "3C" << 0 << "1{Esc}"
                                                        << "3C"
                                                        << "Box_DestAddr_1"
                                                        << "3C" << none;

    // Encryption key: three decimal digits per box.
    QTest::newRow("key 1,2,3 moves on") << "DES_0"
                                        << "" << 0 << "123"
                                        << "123"
                                        << "DES_1"
                                        << "" << none;
    // Three digits fill a key box and move the focus on; the value shows as 7.
    QTest::newRow("key 007 moves on as 7") << "DES_3"
                                           << "1" << 0 << "007"
                                           << "7"
                                           << "DES_4"
                                           << "" << none;
    // The third digit moves the focus on before the check, so 256 is rejected with DES_3 already
    // focused, and 18 comes back.
    QTest::newRow("key 256 rejected") << "DES_2"
                                      << "18" << 0 << "256"
                                      << "18"
                                      << "DES_3"
                                      << "" << desMsg;
    QTest::newRow("last key box moves on to the node number") << "DES_6"
                                                              << "" << 0 << "222"
                                                              << "222"
                                                              << "Text5"
                                                              << "" << none;
    QTest::newRow("key emptied gets its text back") << "DES_0"
                                                    << "52" << 0 << "{Del}{Tab}"
                                                    << "52"
                                                    << "DES_1"
                                                    << "" << none;
    // Leading zeros are not counted against the three-digit limit of a pasted value; 00012 is
    // taken as 12.
    QTest::newRow("key pasted with leading zeros") << "DES_0"
                                                   << "52" << 0 << "{Paste:00012}{Tab}"
                                                   << "12"
                                                   << "DES_1"
                                                   << "" << none;
    // A value too large for any integer type is rejected with the range message instead of
    // wrapping round into range.
    QTest::newRow("key pasted beyond any integer")
        << "DES_0"
        << "52" << 0 << "{Paste:123456789012345678901234567890}{Tab}"
        << "52"
        << "DES_1"
        << "" << desMsg;

    // MAC bytes.
    QTest::newRow("MAC emptied stays empty") << "MAC_0"
                                             << "12" << 0 << "{Del}{Tab}"
                                             << ""
                                             << "MAC_1"
                                             << "" << none;
    // Hex 100 is 256, one above FF.
    QTest::newRow("MAC pasted 100 rejected") << "MAC_1"
                                             << "" << 0 << "{Paste:100}{Tab}"
                                             << ""
                                             << "MAC_2"
                                             << "" << macMsg;
    // The leading zero is dropped and the letters are upper-cased, giving FF.
    QTest::newRow("MAC pasted 0ff is FF") << "MAC_1"
                                          << "" << 0 << "{Paste:0ff}{Tab}"
                                          << "FF"
                                          << "MAC_2"
                                          << "" << none;
    // Two hex digits fill the last MAC box, which hands the focus to RTSEnabled_Check.
    QTest::newRow("last MAC box moves on to the first control") << "MAC_2"
                                                                << "" << 0 << "e4"
                                                                << "E4"
                                                                << "RTSEnabled_Check"
                                                                << "" << none;
}

// For each row: set the box's text, focus it, type the script, then compare text, focus, selection
// and messages with the row.
void TestFieldEditor::keystrokes()
{
    QFETCH(QString, boxName);
    QFETCH(QString, initial);
    QFETCH(int, timeoutMinimum);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(QString, selected);
    QFETCH(QString, message);

    // A hidden widget cannot take the focus, so these boxes are shown for the row, letting rows
    // tab into and out of them; they are hidden again at the end.
    for (const char* name : {"Text5", "MAC_0", "MAC_1", "MAC_2"})
        widget(QLatin1String(name))->show();
    QLineEdit* edit = box(boxName);
    // The text is set before the focus arrives, so the entry selects and remembers this text.
    edit->setText(initial);
    m_window->state().timeoutMinimum = timeoutMinimum;
    edit->setFocus(Qt::OtherFocusReason);
    // Checks that entering selected all of the initial text; for an empty initial, both sides are
    // empty.
    QCOMPARE(edit->selectedText(), initial);

    QVERIFY(FormTypist::type(keys));

    QCOMPARE(edit->text(), text);
    // Guards against a null focus widget before its name is read.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // The selection is only compared while the box still has the focus; once the focus has moved
    // on, the selected column is ignored.
    if (edit->hasFocus())
        QCOMPARE(edit->selectedText(), selected);
    // At most one message may appear, and only the expected one.
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    for (const auto& shown : m_messages->shown())
        QCOMPARE(shown.title, QStringLiteral("QDM Data Utility"));

    for (const char* name : {"Text5", "MAC_0", "MAC_1", "MAC_2"})
        widget(QLatin1String(name))->hide();
}

// The message for a rejected value comes once the focus has reached the next box, and the
// next box's own text is what Esc then brings back.
void TestFieldEditor::messageFollowsTheFocus()
{
    QLineEdit* channel = box(QStringLiteral("RFChan1"));
    QLineEdit* retries = box(QStringLiteral("TXRetries"));
    channel->setText(QStringLiteral("20"));
    retries->setText(QStringLiteral("16"));

    QString focusAtMessage;
    QString channelAtMessage;
    // Swaps in a presenter that records where the focus was and what the channel held when the
    // message appeared, answering OK at once. setPresenter returns the presenter it replaced, and
    // that one is put back right after typing.
    const auto previous = Messages::setPresenter([&](QMessageBox&) {
        focusAtMessage = QApplication::focusWidget()->objectName();
        channelAtMessage = channel->text();
        return QMessageBox::Ok;
    });
    channel->setFocus(Qt::OtherFocusReason);
    QVERIFY(FormTypist::type(QStringLiteral("5{Tab}")));
    Messages::setPresenter(previous);

    QCOMPARE(focusAtMessage, QStringLiteral("TXRetries"));
    QCOMPARE(channelAtMessage, QStringLiteral("20"));
    // 99 overtypes the 16 selected on entry into TXRetries; Esc must restore 16, not the channel's
    // 20.
    QVERIFY(FormTypist::type(QStringLiteral("99{Esc}")));
    QCOMPARE(retries->text(), QStringLiteral("16"));
}

// Each row names a box and how the focus reaches it: tab, backtab, program, click, or click twice.
void TestFieldEditor::enteringSelectsAll_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("how");

    QTest::newRow("Tab into a single box") << "sys1"
                                           << "tab";
    QTest::newRow("Shift+Tab into a single box") << "sys1"
                                                 << "backtab";
    QTest::newRow("program moves focus to a single box") << "TXRetries"
                                                         << "program";
    QTest::newRow("Tab into a key box") << "DES_0"
                                        << "tab";
    QTest::newRow("click into a key box") << "DES_3"
                                          << "click";
    QTest::newRow("click into an address box") << "Box_DestAddr_4"
                                               << "click";
    QTest::newRow("second click into a focused key box") << "DES_3"
                                                         << "click twice";
}

// However the focus arrives, the box's whole text is selected and remembered.
void TestFieldEditor::enteringSelectsAll()
{
    QFETCH(QString, boxName);
    QFETCH(QString, how);

    QLineEdit* edit = box(boxName);
    edit->setText(QStringLiteral("12"));
    if (how == QLatin1String("tab")) {
        // Focuses the widget before the box in the focus chain, so one Tab lands on the box.
        QWidget* before = edit->previousInFocusChain();
        before->setFocus(Qt::OtherFocusReason);
        QVERIFY(FormTypist::type(QStringLiteral("{Tab}")));
    } else if (how == QLatin1String("backtab")) {
        edit->nextInFocusChain()->setFocus(Qt::OtherFocusReason);
        // Shift+Tab from the widget after the box moves the focus back onto it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == QLatin1String("program")) {
        edit->setFocus(Qt::OtherFocusReason);
    } else {
        // Clicks the middle of the box. A second click, on a box that already has the focus, must
        // not drop the selection the first click made.
        const QPoint inside(edit->width() / 2, edit->height() / 2);
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
        if (how == QLatin1String("click twice"))
            QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    }
    // Delivers posted events now, in case selecting on entry happens after the focus event itself.
    QCoreApplication::sendPostedEvents();
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QStringLiteral("12"));

    // Typed over; Esc brings back what it held on entry.
    QVERIFY(FormTypist::type(QStringLiteral("4{Esc}")));
    QCOMPARE(edit->text(), QStringLiteral("12"));
}

void TestFieldEditor::focusWithoutVisitReason_data()
{
    // Each row holds a Qt::FocusReason, stored as an int.
    QTest::addColumn<int>("reason"); // Qt::FocusReason
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("channel"); // the channel afterwards
    QTest::addColumn<QString>("message");

    const QString rfMsg =
        QStringLiteral("Channel Number has a minimum value of 16 and a maximum value of 47.");
    QTest::newRow("activation, channel out of range") << int(Qt::ActiveWindowFocusReason) << "5"
                                                      << "20" << rfMsg;
    QTest::newRow("activation, channel in range") << int(Qt::ActiveWindowFocusReason) << "33"
                                                  << "33" << QString();
    QTest::newRow("popup, channel out of range") << int(Qt::PopupFocusReason) << "5"
                                                 << "20" << rfMsg;
    // Del empties the selected 20. Leaving restores 20 without a message, so an emptied channel is
    // not reported.
    QTest::newRow("menu bar, channel emptied") << int(Qt::MenuBarFocusReason) << "{Del}"
                                               << "20" << QString();
    // An empty script types nothing, so the channel is left unedited and nothing is checked or
    // shown.
    QTest::newRow("activation, channel untouched") << int(Qt::ActiveWindowFocusReason) << ""
                                                   << "20" << QString();
}

// The focus can reach another box with the reason of the window's activation (a click into
// an inactive window, delivered before the activation) or of a popup or the menu bar. The
// box gained is entered all the same, and the box left behind is checked if it was edited.
void TestFieldEditor::focusWithoutVisitReason()
{
    QFETCH(int, reason);
    QFETCH(QString, typed);
    QFETCH(QString, channel);
    QFETCH(QString, message);

    QLineEdit* rf = box(QStringLiteral("RFChan1"));
    QLineEdit* retries = box(QStringLiteral("TXRetries"));
    rf->setText(QStringLiteral("20"));
    retries->setText(QStringLiteral("16"));
    // Entering the channel selects and remembers 20 before the row's typing.
    rf->setFocus(Qt::OtherFocusReason);
    QVERIFY(FormTypist::type(typed));

    // Moves the focus with the row's reason rather than a Tab or a click.
    retries->setFocus(static_cast<Qt::FocusReason>(reason));
    // Delivers posted events so the left channel's check and the retries box's entry complete
    // before the comparisons.
    QCoreApplication::sendPostedEvents();

    QCOMPARE(rf->text(), channel);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(retries->hasFocus());
    QCOMPARE(retries->selectedText(), QStringLiteral("16"));
    // Esc brings back the text of the box it is typed in, not that of the box left behind.
    QVERIFY(FormTypist::type(QStringLiteral("9{Esc}")));
    QCOMPARE(retries->text(), QStringLiteral("16"));
}

// A box left with the activation's reason to a control without an editor, and then clicked
// again, is checked before it is entered anew: its edit is not taken as the text to go back to.
void TestFieldEditor::backToABoxLeftUnchecked()
{
    // Leaves the channel holding 5 with the activation reason, then clicks back into it.
    QLineEdit* rf = box(QStringLiteral("RFChan1"));
    rf->setText(QStringLiteral("20"));
    rf->setFocus(Qt::OtherFocusReason);
    QVERIFY(FormTypist::type(QStringLiteral("5")));
    widget(QStringLiteral("Command2"))->setFocus(Qt::ActiveWindowFocusReason);
    // Leaving with the activation's reason for a control without an editor runs no check: the 5 is
    // still there and no message has appeared yet.
    QCOMPARE(rf->text(), QStringLiteral("5"));

    // Clicking back in first rejects the 5 and restores 20 with the range message; only then is
    // the box entered anew, selecting 20 and remembering it for Esc.
    rf->setFocus(Qt::MouseFocusReason);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(rf->text(), QStringLiteral("20"));
    QCOMPARE(m_messages->texts(),
             QStringList{QStringLiteral(
                 "Channel Number has a minimum value of 16 and a maximum value of 47.")});
    QCOMPARE(rf->selectedText(), QStringLiteral("20"));
    QVERIFY(FormTypist::type(QStringLiteral("3{Esc}")));
    QCOMPARE(rf->text(), QStringLiteral("20"));
}

QTEST_MAIN(TestFieldEditor)
#include "test_field_editor.moc"
