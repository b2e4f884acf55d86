/*
 * Drives the About window through Qt Test, with a shown owner widget and a settings store
 * redirected to a temporary directory. Each test opens the window through openWindow(), which
 * counts calls of the settings-applied callback in m_applied. Results are checked through the
 * owner's enabled state, through a MessageRecorder standing in for the user at message boxes, and
 * through stored(), which reads the raw store. init() empties the store before every test, so an
 * empty stored value means it was never written.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "gui/window/about_window.h"
#include "core/settings/app_settings.h"
#include "gui/window/main_window.h"
#include "gui/window/twip_geometry.h"
#include "support/message_recorder.h"

// The About window: its texts, the opening animation, the disabled owner, the service words
// typed into it, and the main window's About and Help buttons.
class TestAboutWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void texts();
    void versionText_data();
    void versionText();
    void animationRunsOnceAndOwnerWaits();
    void closingReenablesOwner_data();
    void closingReenablesOwner();
    void hiddenWords_data();
    void hiddenWords();
    void keysStillReachTheFocusedControl();
    void wordDoesNotSpanOpenings();
    void mainWindowButtons();

private:
    AboutWindow* openWindow();
    [[nodiscard]] QString stored(const QString& key) const;

    // Holds the redirected settings for the whole run; initTestCase points QSettings at it.
    QTemporaryDir m_dir;
    const QString m_app = QStringLiteral("qdm-about-test");
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<QWidget> m_owner;
    // How many times the window asked for the settings to be applied again.
    int m_applied = 0;
};

void TestAboutWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points every user-scope native QSettings at the temporary directory, so no test reads or
    // writes real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestAboutWindow::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), m_app);
    // Clearing and syncing before AppSettings is created makes each test start with nothing
    // stored.
    store.clear();
    store.sync();
    m_settings = std::make_unique<AppSettings>(m_app);
    m_owner = std::make_unique<QWidget>();
    m_owner->resize(300, 200);
    m_owner->show();
    m_applied = 0;
}

void TestAboutWindow::cleanup()
{
    m_owner.reset(); // before the About windows it may still be waiting on
    m_settings.reset();
}

AboutWindow* TestAboutWindow::openWindow()
{
    return AboutWindow::open(
        *m_settings, [this] { ++m_applied; }, m_owner.get());
}

QString TestAboutWindow::stored(const QString& key) const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), m_app);
    // A missing key gives an empty string, which the data rows use for never written.
    return store.value(QStringLiteral("Settings/") + key).toString();
}

void TestAboutWindow::texts()
{
    QPointer<AboutWindow> window = openWindow();
    // Okay, Label1, Image1 and Text1 are the names the other tests find the controls by.
    QCOMPARE(window->objectName(), QStringLiteral("About1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("About"));
    QCOMPARE(window->findChild<QPushButton*>("Okay")->text(), QStringLiteral("OK"));
    QVERIFY(!window->findChild<QLabel*>("Label1")->text().isEmpty());
    QVERIFY(!window->findChild<QLabel*>("Image1")->pixmap().isNull());

    const QString contact = AboutWindow::contactText();
    QVERIFY(!contact.endsWith(QLatin1Char('\n')));
    // The pattern finds a CR not followed by LF or an LF not preceded by CR, so every line break
    // must be a CRLF pair.
    QVERIFY(!contact.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));
    const QStringList lines = contact.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.at(3).startsWith(QLatin1String("Fax: ")));
    QVERIFY(lines.at(5).startsWith(QLatin1String("email: ")));
    QCOMPARE(lines.at(6), QStringLiteral("Version: 1.11"));
    QCOMPARE(lines.at(7), QStringLiteral("Revision: 0"));

    const auto* text1 = window->findChild<QPlainTextEdit*>("Text1");
    QVERIFY(text1->isReadOnly());
    // The last line is the revision, with no empty line after it.
    QCOMPARE(text1->toPlainText().split(QLatin1Char('\n')).constLast(),
             QStringLiteral("Revision: 0"));
    QCOMPARE(text1->blockCount(), 8);
    window->close();
}

void TestAboutWindow::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");

    QTest::newRow("as shipped") << 1 << 11 << "1.11";
    // The minor part is padded to at least two digits but never cut: 5 gives 05, and 123 stays
    // 123.
    QTest::newRow("minor below ten") << 1 << 5 << "1.05";
    QTest::newRow("minor zero") << 2 << 0 << "2.00";
    QTest::newRow("minor ten") << 3 << 10 << "3.10";
    QTest::newRow("minor above 99") << 1 << 123 << "1.123";
}

void TestAboutWindow::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QCOMPARE(AboutWindow::versionText(major, minor), text);
}

void TestAboutWindow::animationRunsOnceAndOwnerWaits()
{
    QPointer<AboutWindow> window = openWindow();
    QVERIFY(!m_owner->isEnabled());
    QVERIFY(window->isEnabled());

    auto* label = window->findChild<QLabel*>("Label1");
    auto* text = window->findChild<QPlainTextEdit*>("Text1");
    auto* image = window->findChild<QLabel*>("Image1");
    // Expected positions are given in twips and turned into pixels at the window's own logical
    // DPI.
    const int dpiX = window->logicalDpiX();
    const int dpiY = window->logicalDpiY();

    // The name starts above the top border and the details left of the left border.
    QVERIFY(label->y() < 0);
    QVERIFY(text->x() < 0);
    QVERIFY(window->isAnimating());

    // Waits up to ten seconds for the animation to finish before checking the final positions.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isAnimating(), 10000);
    QCOMPARE(label->y(), TwipGeometry::toPixels(10, dpiY));
    QCOMPARE(text->x(), TwipGeometry::toPixels(129, dpiX));
    // The image size is allowed one pixel either way around 144 by 57.
    QVERIFY2(qAbs(image->width() - 144) <= 1, qPrintable(QString::number(image->width())));
    QVERIFY2(qAbs(image->height() - 57) <= 1, qPrintable(QString::number(image->height())));
    // The owner stays disabled after the animation; only closing the window enables it.
    QVERIFY(!m_owner->isEnabled());

    // A later activation finds everything in place and moves nothing.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
    QVERIFY(!window->isAnimating());
    QCOMPARE(label->y(), TwipGeometry::toPixels(10, dpiY));

    QTest::mouseClick(window->findChild<QPushButton*>("Okay"), Qt::LeftButton);
    // The owner is enabled as soon as the click returns, while the window itself is deleted later,
    // which QTRY_VERIFY waits for.
    QVERIFY(m_owner->isEnabled());
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(window.isNull());
}

void TestAboutWindow::closingReenablesOwner_data()
{
    QTest::addColumn<bool>("viaOkay");
    QTest::addColumn<bool>("waitForAnimation");

    // Every combination of closing by OK or by close() with closing during or after the animation.
    QTest::newRow("OK after the animation") << true << true;
    QTest::newRow("OK during the animation") << true << false;
    QTest::newRow("closed after the animation") << false << true;
    QTest::newRow("closed during the animation") << false << false;
}

void TestAboutWindow::closingReenablesOwner()
{
    QFETCH(bool, viaOkay);
    QFETCH(bool, waitForAnimation);

    QPointer<AboutWindow> window = openWindow();
    QVERIFY(!m_owner->isEnabled());
    // Without the wait, the window is closed while its animation is still running.
    if (waitForAnimation)
        QTRY_VERIFY_WITH_TIMEOUT(!window->isAnimating(), 10000);
    if (viaOkay)
        QTest::mouseClick(window->findChild<QPushButton*>("Okay"), Qt::LeftButton);
    else
        QVERIFY(window->close());
    QVERIFY(m_owner->isEnabled());
    // The window may already be gone here; if it is not, its animation must have stopped.
    QVERIFY(window.isNull() || !window->isAnimating());
    QTRY_VERIFY(window.isNull());
}

void TestAboutWindow::hiddenWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("into"); // object name of the receiving widget, or empty: window
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("extras"); // stored Extras_Visible, empty: never written
    QTest::addColumn<QString>("parity"); // stored Parity_Visible, empty: never written

    const QString visible = QStringLiteral("Extra settings now visible.");
    const QString hidden = QStringLiteral("Extra settings now hidden.");

    // Each row types a string into a widget and lists the message texts expected afterwards, along
    // with the stored Extras_Visible and Parity_Visible.
    QTest::newRow("extras on") << "VNNRFYRUCM"
                               << "Okay" << QStringList{visible} << "True"
                               << "";
    QTest::newRow("extras on, small letters") << "vnnrfyrucm"
                                              << "Okay" << QStringList{visible} << "True"
                                              << "";
    QTest::newRow("extras off") << "JJPCCPUPYN"
                                << "" << QStringList{hidden} << "False"
                                << "";
    QTest::newRow("parity on") << "XBDZFLUTYG"
                               << "Okay" << QStringList{visible} << ""
                               << "True";
    QTest::newRow("parity off leaves the extras alone") << "XURUGVTBBT"
                                                        << "Okay" << QStringList{hidden} << ""
                                                        << "False";
    QTest::newRow("typed into the contact box") << "VNNRFYRUCM"
                                                << "Text1" << QStringList{visible} << "True"
                                                << "";
    QTest::newRow("twice") << "JJPCCPUPYNjjpccpupyn"
                           << "Okay" << QStringList{hidden, hidden} << "False"
                           << "";
    QTest::newRow("a wrong letter is dropped, then a word")
        << "XXVNNRFYRUCM"
        << "Okay" << QStringList{visible} << "True"
        << "";

    // The rows from here on must show no message and store nothing.
    QTest::newRow("SSHOWEXTRAS") << "SSHOWEXTRAS"
                                 << "Okay" << QStringList() << ""
                                 << "";
    QTest::newRow("letters of two words mixed") << "VJPRFYRUCM"
                                                << "Okay" << QStringList() << ""
                                                << "";
    QTest::newRow("an eleventh letter empties the collection") << "VJPRFYRUCMVNNRFYRUCM"
                                                               << "Okay" << QStringList() << ""
                                                               << "";
    QTest::newRow("a digit breaks the word") << "VNNRF1YRUCM"
                                             << "Okay" << QStringList() << ""
                                             << "";
}

void TestAboutWindow::hiddenWords()
{
    QFETCH(QString, typed);
    QFETCH(QString, into);
    QFETCH(QStringList, messages);
    QFETCH(QString, extras);
    QFETCH(QString, parity);

    MessageRecorder recorder;
    QPointer<AboutWindow> window = openWindow();
    QWidget* target = into.isEmpty() ? window.data() : window->findChild<QWidget*>(into);
    // A missing object name yields null and fails here instead of crashing on setFocus.
    QVERIFY(target);
    target->setFocus();

    // keyClicks sends each character as one key press and release to the target.
    QTest::keyClicks(target, typed);
    QCOMPARE(recorder.texts(), messages);
    // Every message carries the program's title, whatever the word.
    for (const MessageRecorder::Shown& shown : recorder.shown())
        QCOMPARE(shown.title, QStringLiteral("QDM Data Utility"));
    QCOMPARE(stored(QStringLiteral("Extras_Visible")), extras);
    QCOMPARE(stored(QStringLiteral("Parity_Visible")), parity);
    // Each command has the settings applied again, before its message.
    QCOMPARE(m_applied, messages.size());
    // A command leaves the window open.
    QVERIFY(window->isVisible());
    window->close();
}

void TestAboutWindow::keysStillReachTheFocusedControl()
{
    MessageRecorder recorder;
    QPointer<AboutWindow> window = openWindow();
    auto* okay = window->findChild<QPushButton*>("Okay");
    okay->setFocus();

    // The blank is seen by the window, breaking the word, and still presses the button.
    QTest::keyClicks(okay, QStringLiteral("VNNRF YRUCM"));
    QVERIFY(recorder.shown().isEmpty());
    // After OK the window may already be deleted, so either case passes.
    QVERIFY(window.isNull() || !window->isVisible());
    QVERIFY(m_owner->isEnabled());
}

void TestAboutWindow::wordDoesNotSpanOpenings()
{
    MessageRecorder recorder;
    QPointer<AboutWindow> first = openWindow();
    // Half the word goes to one window and the other half to the next, which must start with no
    // letters collected.
    QTest::keyClicks(first, QStringLiteral("VNNRF"));
    first->close();
    QPointer<AboutWindow> second = openWindow();
    QTest::keyClicks(second, QStringLiteral("YRUCM"));
    QVERIFY(recorder.shown().isEmpty());

    // Activation clears the letters collected so far, here as when the window comes back
    // to the front.
    QTest::keyClicks(second, QStringLiteral("JJPCC"));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(second, &activate);
    QTest::keyClicks(second, QStringLiteral("PUPYN"));
    QVERIFY(recorder.shown().isEmpty());
    QCOMPARE(stored(QStringLiteral("Extras_Visible")), QString());
    // Nothing was applied, because no whole word was recognised.
    QCOMPARE(m_applied, 0);

    // The switch is stored, so it outlives the window.
    QTest::keyClicks(second, QStringLiteral("VNNRFYRUCM"));
    second->close();
    // A fresh AppSettings reads the value back from the store, not from the window's instance.
    QCOMPARE(AppSettings(m_app).load().extrasVisible, true);
}

void TestAboutWindow::mainWindowButtons()
{
    MessageRecorder recorder;
    // The main window's own store is cleared so that it starts from defaults, under which Label8
    // is hidden.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
              AppSettings::executableBaseName())
        .clear();
    auto window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(window->ui().Label8->isHidden());

    window->ui().Button_Help->click();
    // Help only shows a message; it opens no About window.
    QCOMPARE(recorder.texts(), QStringList{"See your instruction manual."});
    QVERIFY(!window->aboutWindow());
    recorder.clear();

    window->ui().Button_About->click();
    QPointer<AboutWindow> about = window->aboutWindow();
    QVERIFY(about);
    // While About is open the main window is disabled and About is not.
    QVERIFY(!window->isEnabled());
    QVERIFY(about->isEnabled());

    // The extras words change the main window's layout at once; the parity words do not.
    QTest::keyClicks(about, QStringLiteral("VNNRFYRUCM"));
    QVERIFY(!window->ui().Label8->isHidden());
    QTest::keyClicks(about, QStringLiteral("XURUGVTBBT"));
    QVERIFY(!window->ui().Label8->isHidden());
    QTest::keyClicks(about, QStringLiteral("JJPCCPUPYN"));
    QVERIFY(window->ui().Label8->isHidden());
    // The second word, which changed no layout, still shows the hidden message.
    QCOMPARE(recorder.texts(),
             (QStringList{"Extra settings now visible.", "Extra settings now hidden.",
                          "Extra settings now hidden."}));

    QTest::mouseClick(about->findChild<QPushButton*>("Okay"), Qt::LeftButton);
    QVERIFY(window->isEnabled());
    // The main window forgets its About window once that window is deleted.
    QTRY_VERIFY(!window->aboutWindow());

    // Closing the main window closes an open About window with it.
    window->ui().Button_About->click();
    about = window->aboutWindow();
    QVERIFY(about);
    window->close();
    // Closing may have deleted About already; if it has not, About must be hidden.
    QVERIFY(!about || !about->isVisible());
    window.reset();
    // Destroying the main window leaves no About window behind.
    QVERIFY(about.isNull());
}

// Creates the application object and runs the private slots, with init and cleanup around each
// test function.
QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
