#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "form/control_key_tracker.h"
#include "form/encryption_colours.h"
#include "form/field_editor.h"
#include "form/mac_edit_toggle.h"
#include "form/range_hint.h"
#include "shell/program_state.h"
#include "support/message_recorder.h"

// The numeric boxes of the parameter form, typed into key by key: what each box ends up
// holding, where the focus goes and which message appears.
class TestFieldEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void keystrokes_data();
    void keystrokes();
    void messageFollowsTheFocus();
    void enteringSelectsAll_data();
    void enteringSelectsAll();
    void controlClickOnMacLabel_data();
    void controlClickOnMacLabel();
    void hiddenMacBoxesAreEmptied();
    void encryptionColours();
    void rangeHintPassesFocus_data();
    void rangeHintPassesFocus();

private:
    [[nodiscard]] QWidget* widget(const QString& name) const;
    [[nodiscard]] QLineEdit* box(const QString& name) const;
    void type(const QString& keys);
    void parkFocus();

    QTemporaryDir m_dir;
    ProgramState m_state;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MessageRecorder> m_messages;
};

namespace {

// A stand-in for the main window: the parameter boxes with their maximum lengths, in the
// main window's tab order, wired as the main window wires them.
std::unique_ptr<QWidget> buildWindow(const ProgramState& state)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto add = [&](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        layout->addWidget(w);
        return w;
    };
    auto edit = [&](const QString& name, int maxLength) {
        auto* e = new QLineEdit;
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        add(e, name.toLatin1().constData());
        return e;
    };
    add(new QCheckBox(QStringLiteral("&RTS Enable")), "RTSEnabled_Check");
    auto* desCheck = static_cast<QCheckBox*>(
        add(new QCheckBox(QStringLiteral("&Data Encryption")), "DES_Check"));
    QLineEdit* rf = edit(QStringLiteral("RFChan1"), 2);
    QLineEdit* tx = edit(QStringLiteral("TXRetries"), 3);
    QLineEdit* bc = edit(QStringLiteral("BCastCount"), 3);
    QLineEdit* sys = edit(QStringLiteral("sys1"), 3);
    QList<QLineEdit*> dest, des;
    for (int i = 0; i < 6; ++i)
        dest.append(edit(QStringLiteral("Box_DestAddr_%1").arg(i), 2));
    for (int i = 0; i < 7; ++i)
        des.append(edit(QStringLiteral("DES_%1").arg(i), 0));
    QLineEdit* node = edit(QStringLiteral("Text5"), 3);
    add(new QComboBox, "Settings_Port_Box2");
    QLineEdit* timeout = edit(QStringLiteral("InterfaceTimeout_Box"), 3);
    add(new QPushButton(QStringLiteral("Show Defaults")), "Command2");
    std::array<QLineEdit*, 3> mac{};
    for (int i = 0; i < 3; ++i)
        mac[i] = edit(QStringLiteral("MAC_%1").arg(i), 0);
    auto* label3 =
        static_cast<QLabel*>(add(new QLabel(QStringLiteral("Data Encryption &Key:")), "Label3"));
    auto* macLabel =
        static_cast<QLabel*>(add(new QLabel(QStringLiteral("MAC Address:")), "MAC_Label"));
    QList<QLineEdit*> hints;
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text6"}) {
        auto* h = new QLineEdit;
        h->setFocusPolicy(Qt::ClickFocus);
        add(h, name);
        hints.append(h);
    }
    node->hide();
    hints.last()->hide();
    for (QLineEdit* m : mac)
        m->hide();

    auto* editor = new FieldEditor(state, window.get());
    using F = FieldSpec::Field;
    editor->attach(rf, F::RfChannel);
    editor->attach(tx, F::TxRetries);
    editor->attach(bc, F::BroadcastAttempts);
    editor->attach(sys, F::SystemId);
    editor->attach(node, F::NodeNumber);
    editor->attach(timeout, F::InterfaceTimeout);
    for (QLineEdit* e : des)
        editor->attach(e, F::EncryptionKey);
    for (QLineEdit* e : dest)
        editor->attach(e, F::DestinationAddress);
    for (QLineEdit* e : mac)
        editor->attach(e, F::Mac);
    auto* keys = new ControlKeyTracker(window.get(), window.get());
    new MacEditToggle(*keys, macLabel, mac, window.get());
    new EncryptionColours(desCheck, label3, des, window.get());
    const QList<QLineEdit*> fields{rf, tx, bc, sys, node};
    for (int i = 0; i < hints.size(); ++i)
        RangeHint::passFocus(hints[i], fields[i]);
    return window;
}

} // namespace

void TestFieldEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_messages = std::make_unique<MessageRecorder>();
    m_window = buildWindow(m_state);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFieldEditor::init()
{
    parkFocus();
    m_messages->clear();
    m_state.timeoutMinimum = 0;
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
    QCoreApplication::sendPostedEvents();
}

// Types into whichever control has the focus, as a user at the keyboard does. Plain
// characters are typed as they stand; {Name} stands for a key without a character, and
// {Paste:text} pastes text into the focused box.
void TestFieldEditor::type(const QString& keys)
{
    static const QHash<QString, Qt::Key> named{
        {QStringLiteral("Tab"), Qt::Key_Tab},        {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Bksp"), Qt::Key_Backspace}, {QStringLiteral("Del"), Qt::Key_Delete},
        {QStringLiteral("Enter"), Qt::Key_Return},   {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Home"), Qt::Key_Home},
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        if (keys.at(i) == QLatin1Char('{')) {
            const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
            QVERIFY(end > i);
            const QString token = keys.mid(i + 1, end - i - 1);
            i = end;
            if (token.startsWith(QLatin1String("Paste:"))) {
                QApplication::clipboard()->setText(token.mid(6));
                auto* edit = qobject_cast<QLineEdit*>(target);
                QVERIFY(edit);
                edit->paste();
            } else if (token == QLatin1String("Ctrl+V")) {
                QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            } else {
                QVERIFY2(named.contains(token), qPrintable(token));
                QTest::keyClick(target, named.value(token));
            }
        } else {
            QTest::keyClick(target, keys.at(i).toLatin1());
        }
        // Whatever the key queued happens before the next key, as it does between a user's
        // keystrokes: a move to the next box, then what leaving the box queued (a message).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
}

void TestFieldEditor::keystrokes_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("timeoutMinimum");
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
    const QString none;

    // Decimal single boxes.
    QTest::newRow("007 shows 7") << "BCastCount"
                                 << "4" << 0 << "007{Tab}"
                                 << "7"
                                 << "sys1"
                                 << "" << none;
    QTest::newRow("000 shows 0") << "BCastCount"
                                 << "4" << 0 << "000{Tab}"
                                 << "0"
                                 << "sys1"
                                 << "" << none;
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
    QTest::newRow("channel entered empty goes back to empty") << "RFChan1"
                                                              << "" << 0 << "5{Tab}"
                                                              << ""
                                                              << "TXRetries"
                                                              << "" << rfMsg;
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
    QTest::newRow("full box overtyped while selected") << "TXRetries"
                                                       << "255" << 0 << "7"
                                                       << "7"
                                                       << "TXRetries"
                                                       << "" << none;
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
    QTest::newRow("Esc after edits, decimal") << "sys1"
                                              << "12" << 0 << "3{Bksp}45{Esc}"
                                              << "12"
                                              << "sys1"
                                              << "" << none;
    QTest::newRow("letters, signs and Enter discarded") << "sys1"
                                                        << "" << 0 << "a-{Enter}1 x"
                                                        << "1"
                                                        << "sys1"
                                                        << "" << none;
    QTest::newRow("Control-V discarded") << "sys1"
                                         << "12" << 0 << "{End}{Ctrl+V}"
                                         << "12"
                                         << "sys1"
                                         << "" << none;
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
    QTest::newRow("sixth dest moves on to the key") << "Box_DestAddr_5"
                                                    << "" << 0 << "12"
                                                    << "12"
                                                    << "DES_0"
                                                    << "" << none;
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
    QTest::newRow("dest emptied gets its text back") << "Box_DestAddr_1"
                                                     << "3C" << 0 << "{Del}{Tab}"
                                                     << "3C"
                                                     << "Box_DestAddr_2"
                                                     << "" << none;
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
    QTest::newRow("key 007 moves on as 7") << "DES_3"
                                           << "1" << 0 << "007"
                                           << "7"
                                           << "DES_4"
                                           << "" << none;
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
    QTest::newRow("key pasted with leading zeros") << "DES_0"
                                                   << "52" << 0 << "{Paste:00012}{Tab}"
                                                   << "12"
                                                   << "DES_1"
                                                   << "" << none;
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
    QTest::newRow("MAC pasted 100 rejected") << "MAC_1"
                                             << "" << 0 << "{Paste:100}{Tab}"
                                             << ""
                                             << "MAC_2"
                                             << "" << macMsg;
    QTest::newRow("MAC pasted 0ff is FF") << "MAC_1"
                                          << "" << 0 << "{Paste:0ff}{Tab}"
                                          << "FF"
                                          << "MAC_2"
                                          << "" << none;
    QTest::newRow("last MAC box moves on to the first control") << "MAC_2"
                                                                << "" << 0 << "e4"
                                                                << "E4"
                                                                << "RTSEnabled_Check"
                                                                << "" << none;
}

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

    for (const char* name : {"Text5", "MAC_0", "MAC_1", "MAC_2"})
        widget(QLatin1String(name))->show();
    QLineEdit* edit = box(boxName);
    edit->setText(initial);
    m_state.timeoutMinimum = timeoutMinimum;
    edit->setFocus(Qt::OtherFocusReason);
    QCOMPARE(edit->selectedText(), initial);

    type(keys);

    QCOMPARE(edit->text(), text);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (edit->hasFocus())
        QCOMPARE(edit->selectedText(), selected);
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
    const auto previous = Messages::setPresenter([&](QMessageBox&) {
        focusAtMessage = QApplication::focusWidget()->objectName();
        channelAtMessage = channel->text();
        return QMessageBox::Ok;
    });
    channel->setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("5{Tab}"));
    Messages::setPresenter(previous);

    QCOMPARE(focusAtMessage, QStringLiteral("TXRetries"));
    QCOMPARE(channelAtMessage, QStringLiteral("20"));
    type(QStringLiteral("99{Esc}"));
    QCOMPARE(retries->text(), QStringLiteral("16"));
}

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
        QWidget* before = edit->previousInFocusChain();
        before->setFocus(Qt::OtherFocusReason);
        type(QStringLiteral("{Tab}"));
    } else if (how == QLatin1String("backtab")) {
        edit->nextInFocusChain()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == QLatin1String("program")) {
        edit->setFocus(Qt::OtherFocusReason);
    } else {
        const QPoint inside(edit->width() / 2, edit->height() / 2);
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
        if (how == QLatin1String("click twice"))
            QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QStringLiteral("12"));

    // Typed over; Esc brings back what it held on entry.
    type(QStringLiteral("4{Esc}"));
    QCOMPARE(edit->text(), QStringLiteral("12"));
}

void TestFieldEditor::controlClickOnMacLabel_data()
{
    QTest::addColumn<QString>("focusName"); // the control that has the focus meanwhile
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("shown");

    // d: Control goes down, u: Control comes up, a: the key A pressed and released,
    // c: click on "MAC Address:"
    QTest::newRow("plain click does nothing") << "Command2"
                                              << "c" << false;
    QTest::newRow("Control held, click shows") << "Command2"
                                               << "dc" << true;
    QTest::newRow("Control held, two clicks hide") << "Command2"
                                                   << "dcc" << false;
    QTest::newRow("Control held, three clicks show") << "Command2"
                                                     << "dccc" << true;
    QTest::newRow("another key released meanwhile") << "Command2"
                                                    << "dac" << false;
    QTest::newRow("Control released") << "Command2"
                                      << "duc" << false;
    QTest::newRow("Control held in a parameter box") << "sys1"
                                                     << "dc" << true;
    QTest::newRow("Control held in a key box") << "DES_2"
                                               << "dc" << true;
}

void TestFieldEditor::controlClickOnMacLabel()
{
    QFETCH(QString, focusName);
    QFETCH(QString, steps);
    QFETCH(bool, shown);

    QWidget* label = widget(QStringLiteral("MAC_Label"));
    widget(focusName)->setFocus(Qt::OtherFocusReason);
    for (const QChar step : steps) {
        QWidget* target = QApplication::focusWidget();
        switch (step.toLatin1()) {
        case 'd':
            QTest::keyPress(target, Qt::Key_Control);
            break;
        case 'u':
            QTest::keyRelease(target, Qt::Key_Control);
            break;
        case 'a':
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            break;
        case 'c':
            QTest::mouseClick(label, Qt::LeftButton, Qt::ControlModifier);
            break;
        }
    }
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);

    for (const char* name : {"MAC_0", "MAC_1", "MAC_2"})
        QCOMPARE(widget(QLatin1String(name))->isVisible(), shown);
    QCOMPARE(m_messages->texts(), QStringList());
    for (const char* name : {"MAC_0", "MAC_1", "MAC_2"})
        widget(QLatin1String(name))->hide();
}

// Hiding the MAC boxes empties them, so a later Control-click shows them empty.
void TestFieldEditor::hiddenMacBoxesAreEmptied()
{
    QWidget* label = widget(QStringLiteral("MAC_Label"));
    auto controlClick = [&] {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control);
        QTest::mouseClick(label, Qt::LeftButton, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    };
    controlClick();
    QVERIFY(box(QStringLiteral("MAC_0"))->isVisible());
    box(QStringLiteral("MAC_0"))->setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("12ab3"));
    QCOMPARE(box(QStringLiteral("MAC_1"))->text(), QStringLiteral("AB"));
    QCOMPARE(box(QStringLiteral("MAC_2"))->text(), QStringLiteral("3"));

    controlClick();
    QCoreApplication::sendPostedEvents();
    controlClick();
    for (const char* name : {"MAC_0", "MAC_1", "MAC_2"}) {
        QVERIFY(box(QLatin1String(name))->isVisible());
        QCOMPARE(box(QLatin1String(name))->text(), QString());
    }
    QCOMPARE(m_messages->texts(), QStringList());
    for (const char* name : {"MAC_0", "MAC_1", "MAC_2"})
        widget(QLatin1String(name))->hide();
}

// Encryption off greys the key label and boxes; the key can still be typed.
void TestFieldEditor::encryptionColours()
{
    auto* check = qobject_cast<QCheckBox*>(widget(QStringLiteral("DES_Check")));
    QWidget* label = widget(QStringLiteral("Label3"));
    QList<QLineEdit*> keys;
    for (int i = 0; i < 7; ++i)
        keys.append(box(QStringLiteral("DES_%1").arg(i)));
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor greyText = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    QVERIFY(grey != QColor(Qt::black));

    auto colours = [&] {
        QList<QColor> out{label->palette().color(QPalette::WindowText)};
        for (QLineEdit* k : keys)
            out.append(k->palette().color(QPalette::Text));
        return out;
    };
    const QList<QColor> allBlack(8, QColor(Qt::black));
    QList<QColor> allGrey(7, greyText);
    allGrey.prepend(grey);

    check->setChecked(true);
    QCOMPARE(colours(), allBlack);
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QCOMPARE(colours(), allGrey);

    for (QLineEdit* k : keys)
        QVERIFY(k->isEnabled() && !k->isReadOnly());
    keys[4]->setText(QStringLiteral("9"));
    keys[4]->setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("200{Tab}"));
    QCOMPARE(keys[4]->text(), QStringLiteral("200"));
    QCOMPARE(m_messages->texts(), QStringList());

    check->setChecked(true);
    QCOMPARE(colours(), allBlack);
}

void TestFieldEditor::rangeHintPassesFocus_data()
{
    QTest::addColumn<QString>("hintName");
    QTest::addColumn<QString>("fieldName");

    QTest::newRow("Range: 16 - 47") << "Text1"
                                    << "RFChan1";
    QTest::newRow("retries range") << "Text2"
                                   << "TXRetries";
    QTest::newRow("broadcast range") << "Text3"
                                     << "BCastCount";
    QTest::newRow("system id range") << "Text4"
                                     << "sys1";
    QTest::newRow("Range: 1 - 255") << "Text6"
                                    << "Text5";
}

// Typing into a range hint goes on in its field, which is entered as usual.
void TestFieldEditor::rangeHintPassesFocus()
{
    QFETCH(QString, hintName);
    QFETCH(QString, fieldName);

    QLineEdit* hint = box(hintName);
    QLineEdit* field = box(fieldName);
    field->show();
    hint->show();
    field->setText(QStringLiteral("33"));
    QTest::mouseClick(hint, Qt::LeftButton);
    QVERIFY(hint->hasFocus());

    type(QStringLiteral("x"));
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("33"));
    type(QStringLiteral("4{Esc}"));
    QCOMPARE(field->text(), QStringLiteral("33"));
    QCOMPARE(m_messages->texts(), QStringList());
    if (fieldName == QLatin1String("Text5")) {
        parkFocus();
        field->hide();
        hint->hide();
    }
}

QTEST_MAIN(TestFieldEditor)
#include "test_field_editor.moc"
