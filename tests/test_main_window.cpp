/*
 * Checks the main window from the outside: each control's class, caption, tool tip, length limit,
 * visibility, enclosing frame and label buddy, plus the items of its lists. It also covers the Tab
 * chain, Timer3, start-up state, activation, settings read at start, the layout with and without
 * the extra controls, and the signal sent on closing. initTestCase points the native user-scope
 * settings at a temporary directory, and init empties that store before each test. Every window
 * therefore starts from no stored settings, or from what the test itself writes through store().
 * twipsToPixels checks TwipGeometry's twip-to-pixel rounding on its own.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "gui/window/app_icon.h"
#include "gui/window/main_window.h"
#include "gui/window/twip_geometry.h"
#include "support/message_recorder.h"

namespace {

// Opens the store under "QDM" and the executable's base name, which storedSettings shows to be the
// store the window reads at start.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                     AppSettings::executableBaseName());
}

// Gives the visible text of a control by kind: a label's text, a line edit's contents, a button's
// or check box's text, or a frame's title. Other kinds, such as combo boxes, give an empty string.
QString caption(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    return QString();
}

// The innermost frame around a control, or nothing for a control that lies on the window.
QString container(const QWidget* w)
{
    // Walks up the parents and stops at the first group box, so a control in Frame19 inside Frame9
    // reports Frame19.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QGroupBox*>(p))
            return p->objectName();
    }
    return QString();
}

// The list order is the baud index: 3 is 9600, and 8 is 57600, the default in storedSettings.
const QStringList Rates{"1200",  "2400",  "4800",  "9600",  "14400",
                        "19200", "28800", "38400", "57600", "115200"};

} // namespace

// The main window: its control inventory, tab order, start-up with stored settings, the extras
// layout, activation and closing.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void windowName();
    void iconAndDesktopEntry();
    void inventory_data();
    void inventory();
    void listItems_data();
    void listItems();
    void tabOrder();
    void timer3();
    void startUpAndActivation();
    void activationEvent();
    void storedSettings_data();
    void storedSettings();
    void extrasLayout_data();
    void extrasLayout();
    void closingAnnouncesUnload();
    void twipsToPixels_data();
    void twipsToPixels();

private:
    // Lives for the whole test case, so the redirected settings path stays valid until the last
    // test.
    QTemporaryDir m_dir;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This runs before any window is built, so every settings read in these tests reaches the
    // temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestMainWindow::init()
{
    QSettings s = store();
    // Clear and sync so values written by an earlier test or row cannot change this one's start.
    s.clear();
    s.sync();
}

// Scripts and accessibility tools find the window by its documented name.
void TestMainWindow::windowName()
{
    MainWindow window;
    window.show();
    const auto tops = QApplication::topLevelWidgets();
    // Counts only visible top-level widgets, so exactly one shown window may carry the name Main.
    const auto named = std::count_if(tops.begin(), tops.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("Main") && w->isVisible();
    });
    QCOMPARE(named, 1);
    QCOMPARE(window.objectName(), QStringLiteral("Main"));
}

// The windows show the utility's own icon in every size a desktop asks for (from a moment
// after the main window is first shown), and tell the desktop their entry's name (Wayland
// finds the icon and the menu entry through it).
void TestMainWindow::iconAndDesktopEntry()
{
    MainWindow window;
    window.show();
    // Polls until the icon arrives, since it is set a moment after show.
    QTRY_VERIFY(!window.windowIcon().isNull());
    const QIcon icon = window.windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // Each size must be both listed and rendered at exactly that size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
    }
    // Equal cache keys show that the application and the window hold one icon.
    QCOMPARE(QApplication::windowIcon().cacheKey(), icon.cacheKey());
    QCOMPARE(QGuiApplication::desktopFileName(), AppIcon::desktopId());
    // The id must be dot-separated letter groups with a lower-case first part; "abc.Def" would
    // match, while "abc" or "abc." would not.
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z]+(\\.[A-Za-z]+)+$"))
                .match(AppIcon::desktopId())
                .hasMatch());
}

void TestMainWindow::inventory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("maxLength"); // 0: no limit of its own
    QTest::addColumn<bool>("shown");
    // An empty frame means the control lies straight on the window.
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("buddy");

    // Row tags are object names, and inventory reads the tag back to find the control.
    auto add = [](const char* name, const char* kind, const QString& text, const QString& tip,
                  int max, bool shown, const char* frame, const char* buddy = "") {
        QTest::newRow(name) << QString(kind) << text << tip << max << shown << QString(frame)
                            << QString(buddy);
    };
    // On the window
    add("Frame9", "QGroupBox", "", "", 0, true, "");
    add("Check1", "QCheckBox", "Parity:", "", 0, false, "");
    add("KV_BaudBox0", "QComboBox", "", "", 0, false, "");
    // Frame9
    add("Frame2", "QGroupBox", "PC Settings", "", 0, true, "Frame9");
    add("Frame19", "QGroupBox", "QDM Settings", "", 0, true, "Frame9");
    add("Command4_1", "QPushButton", "Load File", "", 0, true, "Frame9");
    add("Command3_1", "QPushButton", "Save to File", "", 0, true, "Frame9");
    add("Button_About", "QPushButton", "&About", "", 0, true, "Frame9");
    add("Button_Help", "QPushButton", "&Help", "", 0, true, "Frame9");
    add("Button_Read", "QPushButton", "Rea&d Radio", "", 0, true, "Frame9");
    // Button_Find is the one button inside Frame2 and not in Frame9.
    add("Button_Find", "QPushButton", "&Locate Radio",
        "Search every port at every baud rate for a QDM radio", 0, true, "Frame2");
    add("Button_Write", "QPushButton", "&Write Radio", "", 0, true, "Frame9");
    // Frame2
    add("Label13", "QLabel", "&Port:", "", 0, true, "Frame2", "Settings_Port_Box2");
    add("Settings_Port_Box2", "QComboBox", "", "", 0, true, "Frame2");
    add("Label12", "QLabel", "&Baud Rate:", "", 0, true, "Frame2", "Settings_Baud_Box2");
    add("Settings_Baud_Box2", "QComboBox", "", "", 0, true, "Frame2");
    add("Label14", "QLabel", "&System Config:", "", 0, true, "Frame2", "Combo2");
    add("Combo2", "QComboBox", "", "", 0, true, "Frame2");
    // Frame19
    add("Label35", "QLabel", "Channel &Number:", "", 0, true, "Frame19", "RFChan1");
    add("RFChan1", "QLineEdit", "", "range: 16 - 47", 2, true, "Frame19");
    // The range hints are line edits whose text is the hint, so caption() compares their contents.
    add("Text1", "QLineEdit", "Range: 16 - 47", "", 0, true, "Frame19");
    add("Label4", "QLabel", "Max Transm&it Retries:", "", 0, true, "Frame19", "TXRetries");
    add("TXRetries", "QLineEdit", "", "Do not set to 1", 3, true, "Frame19");
    add("Text2", "QLineEdit", "Range: 0 - 255", "", 0, true, "Frame19");
    add("Label5", "QLabel", "Broadcast &Attempts:", "", 0, true, "Frame19", "BCastCount");
    add("BCastCount", "QLineEdit", "", "Do not set to 1", 3, true, "Frame19");
    add("Text3", "QLineEdit", "Range: 0 - 255", "", 0, true, "Frame19");
    add("Label25", "QLabel", "S&ystem Identification:", "", 0, true, "Frame19", "sys1");
    add("sys1", "QLineEdit", "", "range: 0 - 255", 3, true, "Frame19");
    add("Text4", "QLineEdit", "Range: 0 - 255", "", 0, true, "Frame19");
    add("Label7", "QLabel", "D&estination Address(hex):", "", 0, true, "Frame19", "Box_DestAddr_0");
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "Box_DestAddr_" + QByteArray::number(i);
        add(name.constData(), "QLineEdit", "", "range: 0 - FF", 2, true, "Frame19");
    }
    add("Label3", "QLabel", "Data Encryption &Key:", "", 0, true, "Frame19", "DES_0");
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "DES_" + QByteArray::number(i);
        // The key boxes have no length limit of their own, unlike the destination boxes.
        add(name.constData(), "QLineEdit", "", "range: 0 - 255", 0, true, "Frame19");
    }
    add("Label6", "QLabel", "Interface &Baud Rate:", "", 0, true, "Frame19", "KV_Baud_Comb_Box");
    add("KV_Baud_Comb_Box", "QComboBox", "", "", 0, true, "Frame19");
    add("Label2", "QLabel", "Interface &Timeout:", "", 0, true, "Frame19", "InterfaceTimeout_Box");
    add("InterfaceTimeout_Box", "QLineEdit", "", "Do not set to 1", 3, true, "Frame19");
    add("CS_Label2", "QLabel", "&Client/Server:", "", 0, true, "Frame19", "CS_Box2");
    add("CS_Box2", "QComboBox", "", "", 0, true, "Frame19");
    // The node number, its hint and ZN mode start hidden because a fresh window has no stored
    // Extras_Visible; the MAC boxes stay hidden even with the extras shown.
    add("Label8", "QLabel", "N&ode Number:", "", 0, false, "Frame19", "Text5");
    add("Text5", "QLineEdit", "", "range: 0 - 255", 3, false, "Frame19");
    add("Text6", "QLineEdit", "Range: 1 - 255", "", 0, false, "Frame19");
    add("MAC_Label", "QLabel", "MAC Address:", "", 0, true, "Frame19", "MAC_0");
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "MAC_" + QByteArray::number(i);
        add(name.constData(), "QLineEdit", "", "range: 0 - FF", 0, false, "Frame19");
    }
    add("Firmware_Label", "QLabel", "Firmware Version:", "", 0, true, "Frame19", "MAC_0");
    add("Delivery_Label", "QLabel", "RF Delivery: ", "", 0, true, "Frame19");
    add("Command2", "QPushButton", "Show Defaults", "", 0, true, "Frame19");
    add("Frame1_0", "QGroupBox", "Options", "", 0, true, "Frame19");
    // Frame1_0
    add("ZNMode_Check", "QCheckBox", "&ZN Mode", "", 0, false, "Frame1_0");
    add("ModemMode_Check", "QCheckBox", "&Modem Mode", "", 0, true, "Frame1_0");
    add("FullDuplex_Check", "QCheckBox", "&Full Duplex", "", 0, true, "Frame1_0");
    add("ParityEnable_Check", "QCheckBox", "&Parity", "", 0, true, "Frame1_0");
    add("RTSEnabled_Check", "QCheckBox", "&RTS Enable", "", 0, true, "Frame1_0");
    add("DES_Check", "QCheckBox", "&Data Encryption", "", 0, true, "Frame1_0");
}

void TestMainWindow::inventory()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(int, maxLength);
    QFETCH(bool, shown);
    QFETCH(QString, frame);
    QFETCH(QString, buddy);

    MainWindow window;
    window.show();
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // Exactly one match also proves the name is not used twice in the window.
    const auto matches = window.findChildren<QWidget*>(name);
    QCOMPARE(matches.size(), 1);
    const QWidget* w = matches.first();
    // className is compared exactly, so a subclass would fail the row.
    QCOMPARE(w->metaObject()->className(), kind);
    QCOMPARE(caption(w), text);
    QCOMPARE(w->toolTip(), toolTip);
    // QLineEdit's default limit is 32767, which the rows with 0 expect.
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        QCOMPARE(edit->maxLength(), maxLength ? maxLength : 32767);
    // The window is shown above, so isVisible reflects both the control's own state and its
    // parents'.
    QCOMPARE(w->isVisible(), shown);
    QCOMPARE(container(w), frame);
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        QCOMPARE(label->buddy() ? label->buddy()->objectName() : QString(), buddy);
    }
    // Only KV_BaudBox0 may be editable.
    if (auto* list = qobject_cast<const QComboBox*>(w))
        QCOMPARE(list->isEditable(), name == "KV_BaudBox0");
}

void TestMainWindow::listItems_data()
{
    QTest::addColumn<QStringList>("items");
    QStringList ports;
    // The port list holds COM1 through COM16.
    for (int i = 1; i <= 16; ++i)
        ports.append(QStringLiteral("COM%1").arg(i));
    QTest::newRow("Settings_Port_Box2") << ports;
    QTest::newRow("Settings_Baud_Box2") << Rates;
    QTest::newRow("Combo2") << QStringList{"Point-to-Point", "Point-to-Multipoint"};
    QTest::newRow("KV_Baud_Comb_Box") << Rates;
    QTest::newRow("CS_Box2") << QStringList{"Server", "Client"};
    QTest::newRow("KV_BaudBox0") << QStringList();
}

void TestMainWindow::listItems()
{
    QFETCH(QStringList, items);
    MainWindow window;
    // The window is not shown here; its lists are already filled when it is built.
    const auto* list = window.findChild<QComboBox*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(list);
    QStringList actual;
    for (int i = 0; i < list->count(); ++i)
        actual.append(list->itemText(i));
    // Port entries can differ by machine, so only the count and each "(COMn)" marker are checked.
    if (list == window.ui().Settings_Port_Box2) {
        // A port the machine knows shows its descriptive name, marked with its number.
        QCOMPARE(actual.size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            const QString marker = QLatin1Char('(') + items.at(i) + QLatin1Char(')');
            QVERIFY2(actual.at(i) == items.at(i) || actual.at(i).contains(marker),
                     qPrintable(actual.at(i)));
        }
        return;
    }
    QCOMPARE(actual, items);
}

void TestMainWindow::tabOrder()
{
    MainWindow window;
    // The expected chain begins at RTSEnabled_Check, where the walk below starts.
    QStringList expected{"RTSEnabled_Check", "ModemMode_Check",  "ParityEnable_Check",
                         "FullDuplex_Check", "DES_Check",        "ZNMode_Check",
                         "CS_Box2",          "KV_Baud_Comb_Box", "RFChan1",
                         "TXRetries",        "BCastCount",       "sys1"};
    for (int i = 0; i < 6; ++i)
        expected.append(QStringLiteral("Box_DestAddr_%1").arg(i));
    for (int i = 0; i < 7; ++i)
        expected.append(QStringLiteral("DES_%1").arg(i));
    expected << "Text5"
             << "Settings_Port_Box2"
             << "Settings_Baud_Box2"
             << "Combo2"
             << "Button_Find"
             << "Button_About"
             << "Button_Help"
             << "Command4_1"
             << "Command3_1"
             << "Button_Write"
             << "Button_Read"
             << "InterfaceTimeout_Box"
             << "Command2"
             << "MAC_0"
             << "MAC_1"
             << "MAC_2";

    // Every named control that Tab can reach, in chain order from the first one. The two
    // controls that are never shown are left out.
    QStringList chain;
    QWidget* start = window.ui().RTSEnabled_Check;
    QWidget* w = start;
    // The walk does not check visibility, so hidden controls such as Text5, ZNMode_Check and the
    // MAC boxes still appear in the chain.
    do {
        const QString name = w->objectName();
        // Keeps only named controls that take focus by Tab, skipping Qt's own qt_ parts and the
        // two hidden controls.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !name.isEmpty() &&
            !name.startsWith(QLatin1String("qt_")) && name != "Check1" && name != "KV_BaudBox0")
            chain.append(name);
        w = w->nextInFocusChain();
    } while (w != start && chain.size() <= expected.size());
    QCOMPARE(chain, expected);

    // The range hints are no tab stops; they take no focus of their own either (a click on
    // one enters its field).
    for (QLineEdit* hint : {window.ui().Text1, window.ui().Text2, window.ui().Text3,
                            window.ui().Text4, window.ui().Text6})
        QCOMPARE(hint->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::timer3()
{
    MainWindow window;
    auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer3"));
    QVERIFY(timer);
    QCOMPARE(timer, &window.timer3());
    QVERIFY(timer->isSingleShot());
    // 5000 ms, one shot, and not running until something starts it.
    QCOMPARE(timer->interval(), 5000);
    QVERIFY(!timer->isActive());
}

void TestMainWindow::startUpAndActivation()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), "QDM Data Utility");
    // A fresh window has no image bytes set and no choice made in the interface baud and
    // client/server lists.
    QVERIFY(!window.state().ntFamily);
    QVERIFY(!window.state().settingsReady);
    QCOMPARE(window.state().timeoutMinimum, 0);
    QVERIFY(!window.image().isSet(0));
    QVERIFY(!window.image().isSet(255));
    QCOMPARE(window.ui().KV_Baud_Comb_Box->currentIndex(), -1);
    QCOMPARE(window.ui().CS_Box2->currentIndex(), -1);

    // Combo2 is already on the stored configuration when the panel is told to apply.
    QSignalSpy activated(&window, &MainWindow::activated);
    // -2 is no combo index, so a missed signal shows up in the compare.
    int combo = -2;
    bool ready = false;
    // The lambda records Combo2 and settingsReady at the moment activated is emitted, which proves
    // both are set before the signal goes out.
    connect(&window, &MainWindow::activated, this, [&] {
        combo = window.ui().Combo2->currentIndex();
        ready = window.state().settingsReady;
    });
    window.activate();
    QCOMPARE(activated.size(), 1);
    // With an empty store multiBuild is on, so Combo2 goes to index 1, Point-to-Multipoint.
    QCOMPARE(combo, 1);
    QVERIFY(ready);

    // Changing the state and activating again moves Combo2 to 0, Point-to-Point, so each activate
    // reapplies the settings.
    window.state().multiBuild = false;
    window.activate();
    QCOMPARE(activated.size(), 2);
    QCOMPARE(combo, 0);
    QVERIFY(window.state().settingsReady);
}

void TestMainWindow::activationEvent()
{
    MainWindow window;
    QSignalSpy activated(&window, &MainWindow::activated);
    window.show();
    // A real activation by the window system must emit activated as well; the timed poll allows
    // for a slow desktop.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY_WITH_TIMEOUT(activated.size() >= 1, 5000);
    QVERIFY(window.state().settingsReady);
}

void TestMainWindow::storedSettings_data()
{
    QTest::addColumn<QStringList>("stored"); // key, value, key, value, ...
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<int>("xtal");
    QTest::addColumn<bool>("multiBuild");
    QTest::addColumn<bool>("extras");

    // Empty store defaults: port 0, baud 8 (57600), parity off, crystal 14745600, multipoint build
    // on, extras hidden.
    QTest::newRow("empty store") << QStringList() << 0 << 8 << false << 14745600 << true << false;
    QTest::newRow("stored values")
        << QStringList{"Port",        "4",     "Baud", "3",       "Parity",         "1",
                       "Multi_Build", "False", "Xtal", "7372800", "Extras_Visible", "True"}
        << 4 << 3 << true << 7372800 << false << true;
    // Truth values accept "0" as false and "true" in any letter case as true.
    QTest::newRow("truth values in other forms")
        << QStringList{"Multi_Build", "0", "Extras_Visible", "tRUE"} << 0 << 8 << false << 14745600
        << false << true;
    // Each value that does not read as the right kind falls back to its own default.
    QTest::newRow("corrupt values fall back")
        << QStringList{"Port",        "COM3",  "Baud", "99", "Parity",         "-1",
                       "Multi_Build", "maybe", "Xtal", "-5", "Extras_Visible", ""}
        << 0 << 8 << false << 14745600 << true << false;
    // Port 16 is past COM16's index 15, -1 is no index, and 99999999999 does not fit an int, so
    // all three fall back.
    QTest::newRow("out of range indexes fall back")
        << QStringList{"Port", "16", "Baud", "-1", "Xtal", "99999999999"} << 0 << 8 << false
        << 14745600 << true << false;
}

void TestMainWindow::storedSettings()
{
    QFETCH(QStringList, stored);
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(bool, parity);
    QFETCH(int, xtal);
    QFETCH(bool, multiBuild);
    QFETCH(bool, extras);
    {
        // The enclosing block destroys this QSettings before the window opens the store, so the
        // written values are flushed first.
        QSettings s = store();
        // Keys go under the Settings group; a last key with no value after it would be skipped.
        for (int i = 0; i + 1 < stored.size(); i += 2)
            s.setValue(QStringLiteral("Settings/") + stored[i], stored[i + 1]);
    }

    MessageRecorder messages;
    MainWindow window;
    window.show();
    const auto& ui = window.ui();
    QCOMPARE(ui.Settings_Port_Box2->currentIndex(), port);
    QCOMPARE(ui.Settings_Baud_Box2->currentIndex(), baud);
    QCOMPARE(ui.Check1->isChecked(), parity);
    QCOMPARE(window.state().xtal, xtal);
    QCOMPARE(window.state().multiBuild, multiBuild);
    // The extra controls are shown exactly when Extras_Visible reads as true.
    for (QWidget* w : {static_cast<QWidget*>(ui.Label8), static_cast<QWidget*>(ui.Text5),
                       static_cast<QWidget*>(ui.Text6), static_cast<QWidget*>(ui.ZNMode_Check)})
        QVERIFY2(w->isVisible() == extras, qPrintable(w->objectName()));
    window.activate();
    // activate sets Combo2 from the multiBuild value read at start.
    QCOMPARE(ui.Combo2->currentIndex(), multiBuild ? 1 : 0);
    // No message is shown for a fallback value.
    QCOMPARE(messages.texts(), QStringList());
}

void TestMainWindow::extrasLayout_data()
{
    QTest::addColumn<bool>("extras");
    QTest::addColumn<QList<int>>("twips"); // Frame19 h, Frame1 h, delivery, firmware, MAC
                                           // label, Show Defaults, MAC boxes (tops)
    QTest::newRow("extras shown") << true << QList<int>{3615, 1815, 2840, 3080, 3320, 2240, 3230};
    QTest::newRow("extras hidden") << false << QList<int>{3255, 1575, 2520, 2760, 3000, 1920, 2910};
}

void TestMainWindow::extrasLayout()
{
    QFETCH(bool, extras);
    QFETCH(QList<int>, twips);

    // Start on the other column, then switch as a hidden command does: store and reapply.
    store().setValue(QStringLiteral("Settings/Extras_Visible"), extras ? "False" : "True");
    MainWindow window;
    window.show();
    const auto& ui = window.ui();
    QCOMPARE(ui.Label8->isVisible(), !extras);
    window.settings().setExtrasVisible(extras);
    window.applyStoredSettings();

    QCOMPARE(ui.Label8->isVisible(), extras);
    QCOMPARE(ui.Text5->isVisible(), extras);
    QCOMPARE(ui.Text6->isVisible(), extras);
    QCOMPARE(ui.ZNMode_Check->isVisible(), extras);
    // The MAC boxes stay hidden in both layouts.
    QVERIFY(!ui.MAC_0->isVisible());

    const int dpi = ui.Frame19->logicalDpiY();
    // 1440 twips make an inch, so at 96 dpi 3615 twips give 241 pixels.
    auto px = [dpi](int t) { return qRound(t * dpi / 1440.0); };
    QCOMPARE(ui.Frame19->height(), px(twips[0]));
    QCOMPARE(ui.Frame1_0->height(), px(twips[1]));
    QCOMPARE(ui.Delivery_Label->y(), px(twips[2]));
    QCOMPARE(ui.Firmware_Label->y(), px(twips[3]));
    QCOMPARE(ui.MAC_Label->y(), px(twips[4]));
    QCOMPARE(ui.Command2->y(), px(twips[5]));
    for (QLineEdit* box : {ui.MAC_0, ui.MAC_1, ui.MAC_2})
        QCOMPARE(box->y(), px(twips[6]));
    // What is shown still lies inside the frame, and the options clear Show Defaults.
    for (QWidget* w : ui.Frame19->findChildren<QWidget*>()) {
        // Only direct children of Frame19 are checked. bottom() is the last pixel row, so it must
        // lie above the frame's height.
        if (w->isVisible() && w->parentWidget() == ui.Frame19)
            QVERIFY2(w->geometry().bottom() < ui.Frame19->height(), qPrintable(w->objectName()));
    }
    QVERIFY(ui.Frame1_0->geometry().bottom() < ui.Command2->y());
}

void TestMainWindow::closingAnnouncesUnload()
{
    MainWindow window;
    window.show();
    QSignalSpy unloading(&window, &MainWindow::unloading);
    // close returns true, so the close is accepted, and unloading must be emitted once.
    QVERIFY(window.close());
    QCOMPARE(unloading.size(), 1);
}

void TestMainWindow::twipsToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("an inch at 96 dpi") << 1440 << 96 << 96;
    // 3255 × 96 / 1440 = 217 exactly.
    QTest::newRow("15 twips a pixel at 96 dpi") << 3255 << 96 << 217;
    // 2840 × 96 / 1440 = 189.33, rounded to 189.
    QTest::newRow("rounds to the nearest pixel") << 2840 << 96 << 189;
    // 2840 × 144 / 1440 = 284 exactly.
    QTest::newRow("at 144 dpi") << 2840 << 144 << 284;
    QTest::newRow("zero") << 0 << 120 << 0;
}

void TestMainWindow::twipsToPixels()
{
    QFETCH(int, twips);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TwipGeometry::toPixels(twips, dpi), pixels);
}

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
