#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "gui/window/about_window.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"

namespace {

bool isInput(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PushButton:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Every object of the window's accessibility tree that a user can operate, with the name a
// screen reader says for it.
void collectInputs(QAccessibleInterface* node, QHash<QObject*, QString>& names)
{
    if (!node)
        return;
    if (isInput(node->role()) && node->object())
        names.insert(node->object(), node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i)
        collectInputs(node->child(i), names);
}

} // namespace

// What a screen reader and a keyboard user find in the main window: a name in words for
// every input, range hints that describe their field, and access keys that reach a control.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyInputHasAName();
    void aboutWindow();
    void names_data();
    void names();
    void rangeHints_data();
    void rangeHints();
    void accessKeys_data();
    void accessKeys();

private:
    QTemporaryDir m_dir;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // With the extras shown, every caption and its field are on screen.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
              AppSettings::executableBaseName())
        .setValue(QStringLiteral("Settings/Extras_Visible"), QStringLiteral("True"));
}

void TestAccessibility::everyInputHasAName()
{
    MainWindow window;
    window.show();
    QHash<QObject*, QString> names;
    collectInputs(QAccessible::queryAccessibleInterface(&window), names);

    // The walk reaches every box, list and button of the window, hidden ones included.
    const auto widgets = window.findChildren<QWidget*>();
    int inputs = 0;
    for (QWidget* w : widgets) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QAbstractButton*>(w))
            continue;
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++inputs;
        QVERIFY2(names.contains(w), qPrintable(w->objectName() + " is not in the tree"));
    }
    QVERIFY(inputs >= 22 + 5 + 10); // the 22 small boxes, the 5 hints, lists and buttons
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        QVERIFY2(!it.value().trimmed().isEmpty(),
                 qPrintable(it.key()->objectName() + QLatin1Char(' ') +
                            it.key()->metaObject()->className() + " has no name"));
}

void TestAccessibility::aboutWindow()
{
    AppSettings settings;
    QPointer<AboutWindow> about = AboutWindow::open(
        settings, [] {}, nullptr);
    QVERIFY(about);
    QHash<QObject*, QString> names;
    collectInputs(QAccessible::queryAccessibleInterface(about.data()), names);
    const QList<QString> expected{QStringLiteral("Contact details and version"),
                                  QStringLiteral("OK")};
    for (const QString& name : expected)
        QVERIFY2(names.values().contains(name), qPrintable(name));
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(it.key()->objectName()));
    delete about.data();
}

void TestAccessibility::names_data()
{
    QTest::addColumn<QString>("name");
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(QStringLiteral("Box_DestAddr_%1").arg(i)))
            << QStringLiteral("Destination address, byte %1 of 6").arg(i + 1);
    for (int i = 0; i < 7; ++i)
        QTest::newRow(qPrintable(QStringLiteral("DES_%1").arg(i)))
            << QStringLiteral("Data encryption key, byte %1 of 7").arg(i + 1);
    for (int i = 0; i < 3; ++i)
        QTest::newRow(qPrintable(QStringLiteral("MAC_%1").arg(i)))
            << QStringLiteral("MAC address, byte %1 of 6").arg(i + 4);
    QTest::newRow("RFChan1") << "Channel Number";
    QTest::newRow("TXRetries") << "Max Transmit Retries";
    QTest::newRow("BCastCount") << "Broadcast Attempts";
    QTest::newRow("sys1") << "System Identification";
    QTest::newRow("InterfaceTimeout_Box") << "Interface Timeout";
    QTest::newRow("Text5") << "Node Number";
    QTest::newRow("KV_Baud_Comb_Box") << "Interface Baud Rate";
    QTest::newRow("CS_Box2") << "Client/Server";
    QTest::newRow("Settings_Port_Box2") << "Port";
    QTest::newRow("Settings_Baud_Box2") << "Baud Rate";
    QTest::newRow("Combo2") << "System Config";
    QTest::newRow("DES_Check") << "Data Encryption";
    QTest::newRow("Button_Read") << "Read Radio";
    QTest::newRow("Button_Find") << "Locate Radio";
}

void TestAccessibility::names()
{
    QFETCH(QString, name);
    MainWindow window;
    auto* w = window.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
    QVERIFY(node);
    if (!qobject_cast<QComboBox*>(w)) {
        QCOMPARE(node->text(QAccessible::Name), name);
        return;
    }
    // On Linux a list reads its entry as its name and is labelled through its caption, to
    // which it stands in a "labelled by" relation; elsewhere it reads the name given here.
    QCOMPARE(w->accessibleName(), name);
    const auto labels = node->relations(QAccessible::Label);
    const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const auto& relation) {
        const auto* label = qobject_cast<const QLabel*>(relation.first->object());
        return label && label->buddy() == w;
    });
    QVERIFY(labelled);
}

void TestAccessibility::rangeHints_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("range");
    QTest::newRow("Text1") << "RFChan1"
                           << "Range: 16 - 47";
    QTest::newRow("Text2") << "TXRetries"
                           << "Range: 0 - 255";
    QTest::newRow("Text3") << "BCastCount"
                           << "Range: 0 - 255";
    QTest::newRow("Text4") << "sys1"
                           << "Range: 0 - 255";
    QTest::newRow("Text6") << "Text5"
                           << "Range: 1 - 255";
}

// A hint is read as its field's range, and the field tells its range too.
void TestAccessibility::rangeHints()
{
    QFETCH(QString, field);
    QFETCH(QString, range);
    MainWindow window;
    auto* hint = window.findChild<QLineEdit*>(QString::fromLatin1(QTest::currentDataTag()));
    auto* box = window.findChild<QLineEdit*>(field);
    QVERIFY(hint && box);
    QAccessibleInterface* hintNode = QAccessible::queryAccessibleInterface(hint);
    QAccessibleInterface* fieldNode = QAccessible::queryAccessibleInterface(box);
    const QString fieldName = fieldNode->text(QAccessible::Name);
    QVERIFY(!fieldName.isEmpty());
    QCOMPARE(hintNode->text(QAccessible::Name), fieldName + QStringLiteral(", range"));
    QCOMPARE(hintNode->text(QAccessible::Description), range);
    QCOMPARE(fieldNode->text(QAccessible::Description), range);
}

void TestAccessibility::accessKeys_data()
{
    QTest::addColumn<QString>("target"); // the control the access key must reach

    // Every caption of the window that carries an access key.
    MainWindow window;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!QKeySequence::mnemonic(label->text()).isEmpty()) {
            QVERIFY2(label->buddy(), qPrintable(label->objectName() + " has a key but no buddy"));
            QTest::newRow(qPrintable(label->objectName())) << label->buddy()->objectName();
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!QKeySequence::mnemonic(button->text()).isEmpty() && button->objectName() != "Check1")
            QTest::newRow(qPrintable(button->objectName())) << button->objectName();
    }
}

// Pressing a caption's access key puts the focus on its control. Keys that two captions share
// (Alt+B: "&Baud Rate:" and "Interface &Baud Rate:") go to each in turn.
void TestAccessibility::accessKeys()
{
    QFETCH(QString, target);
    MessageRecorder messages; // Help and Write Radio answer with a message
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto* caption = window.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(caption);
    const QString text = qobject_cast<QLabel*>(caption)
                             ? qobject_cast<QLabel*>(caption)->text()
                             : qobject_cast<QAbstractButton*>(caption)->text();
    const QKeySequence key = QKeySequence::mnemonic(text);
    QCOMPARE(key.count(), 1);

    // How many shown captions share the key: that many presses visit them all.
    int sharing = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QString t;
        if (auto* l = qobject_cast<QLabel*>(w))
            t = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            t = b->text();
        if (w->isVisible() && QKeySequence::mnemonic(t) == key)
            ++sharing;
    }
    QVERIFY(sharing >= 1);

    auto* targetWidget = window.findChild<QWidget*>(target);
    QVERIFY(targetWidget);
    auto* button = qobject_cast<QAbstractButton*>(targetWidget);
    if (sharing == 1 && button) {
        // A button's own key, shared with no other caption, clicks it.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keySequence(&window, key);
        QTRY_COMPARE(clicked.size(), 1);
        return;
    }
    window.ui().Command2->setFocus(); // "Show Defaults" has no access key
    bool reached = false;
    for (int i = 0; i < sharing && !reached; ++i) {
        QTest::keySequence(&window, key);
        QApplication::processEvents();
        reached = QApplication::focusWidget() == targetWidget;
    }
    QVERIFY2(reached, qPrintable(key.toString() + " does not reach " + target));
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
