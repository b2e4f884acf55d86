#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "gui/window/main_window.h"
#include "support/form_typist.h"
#include "support/message_recorder.h"

// The rules that tie the main window's controls together: the Control-key flag and the MAC
// label, the colours of the encryption key and the range hints.
class TestFormRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void controlClickOnMacLabel_data();
    void controlClickOnMacLabel();
    void hiddenMacBoxesAreEmptied();
    void encryptionColours();
    void rangeHintEntersItsField_data();
    void rangeHintEntersItsField();

private:
    [[nodiscard]] QWidget* widget(const QString& name) const;
    [[nodiscard]] QLineEdit* box(const QString& name) const;
    void parkFocus();

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestFormRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_messages = std::make_unique<MessageRecorder>();
    m_window = std::make_unique<MainWindow>(QStringLiteral("qdm-form-rules-test"));
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFormRules::init()
{
    parkFocus();
    m_messages->clear();
}

QWidget* TestFormRules::widget(const QString& name) const
{
    auto* w = m_window->findChild<QWidget*>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}

QLineEdit* TestFormRules::box(const QString& name) const
{
    auto* e = qobject_cast<QLineEdit*>(widget(name));
    if (!e)
        qFatal("%s is no text box", qPrintable(name));
    return e;
}

// Moves the focus to a control that has no editor, letting any pending leave check finish.
void TestFormRules::parkFocus()
{
    widget(QStringLiteral("Command2"))->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendPostedEvents();
}

void TestFormRules::controlClickOnMacLabel_data()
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

void TestFormRules::controlClickOnMacLabel()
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
void TestFormRules::hiddenMacBoxesAreEmptied()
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
    QVERIFY(FormTypist::type(QStringLiteral("12ab3")));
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
void TestFormRules::encryptionColours()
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

    // Until the box first changes, the key shows the window's normal colours.
    QVERIFY(!check->isChecked());
    QCOMPARE(colours().first(), QApplication::palette(label).color(QPalette::WindowText));
    QVERIFY(!colours().contains(grey) && !colours().contains(greyText));

    check->setChecked(true);
    QCOMPARE(colours(), allBlack);
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QCOMPARE(colours(), allGrey);

    for (QLineEdit* k : keys)
        QVERIFY(k->isEnabled() && !k->isReadOnly());
    keys[4]->setText(QStringLiteral("9"));
    keys[4]->setFocus(Qt::OtherFocusReason);
    QVERIFY(FormTypist::type(QStringLiteral("200{Tab}")));
    QCOMPARE(keys[4]->text(), QStringLiteral("200"));
    QCOMPARE(m_messages->texts(), QStringList());

    check->setChecked(true);
    QCOMPARE(colours(), allBlack);
}

void TestFormRules::rangeHintEntersItsField_data()
{
    QTest::addColumn<QString>("hintName");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("hintText");

    QTest::newRow("channel") << "Text1"
                             << "RFChan1"
                             << "Range: 16 - 47";
    QTest::newRow("retries") << "Text2"
                             << "TXRetries"
                             << "Range: 0 - 255";
    QTest::newRow("broadcast") << "Text3"
                               << "BCastCount"
                               << "Range: 0 - 255";
    QTest::newRow("system id") << "Text4"
                               << "sys1"
                               << "Range: 0 - 255";
    QTest::newRow("node number") << "Text6"
                                 << "Text5"
                                 << "Range: 1 - 255";
}

// A click on the right end of a field lands in its range hint; typing then goes on in the
// field, entered as any other way in enters it, and the hint keeps its text.
void TestFormRules::rangeHintEntersItsField()
{
    QFETCH(QString, hintName);
    QFETCH(QString, fieldName);
    QFETCH(QString, hintText);

    QLineEdit* hint = box(hintName);
    QLineEdit* field = box(fieldName);
    field->show();
    hint->show();
    field->setText(QStringLiteral("33"));
    const QPoint rightEnd = field->mapTo(m_window.get(), QPoint(field->width() - 4, 4));
    QCOMPARE(m_window->childAt(rightEnd), hint);

    QTest::mouseClick(hint, Qt::LeftButton);
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("33"));
    QVERIFY(FormTypist::type(QStringLiteral("20")));
    QCOMPARE(field->text(), QStringLiteral("20"));
    QCOMPARE(hint->text(), hintText);

    // Clicked again while the field is being edited: all selected, nothing checked or saved
    // anew, so Esc still brings back the text from entry.
    QTest::mouseClick(hint, Qt::LeftButton);
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("20"));
    QVERIFY(FormTypist::type(QStringLiteral("{Esc}")));
    QCOMPARE(field->text(), QStringLiteral("33"));

    // Focus given to the hint by the program goes on to the field.
    parkFocus();
    hint->setFocus(Qt::OtherFocusReason);
    QVERIFY(field->hasFocus());
    QCOMPARE(field->selectedText(), QStringLiteral("33"));

    // A key that reaches the hint itself is typed into the field, entered first.
    parkFocus();
    QTest::keyClick(hint, Qt::Key_1, Qt::NoModifier);
    QTest::keyClick(hint, Qt::Key_9, Qt::NoModifier);
    QCOMPARE(field->text(), QStringLiteral("19"));
    QCOMPARE(hint->text(), hintText);
    QCOMPARE(m_messages->texts(), QStringList());

    parkFocus();
    if (fieldName == QLatin1String("Text5")) {
        field->hide();
        hint->hide();
    }
}

QTEST_MAIN(TestFormRules)
#include "test_form_rules.moc"
