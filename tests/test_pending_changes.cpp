#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"
#include "core/rules/rate_math.h"
#include "gui/commands/parameter_files.h"
#include "gui/form/change_mark.h"
#include "gui/form/pending_changes.h"
#include "gui/window/main_window.h"
#include "support/control_edit.h"
#include "support/message_recorder.h"
#include "support/sample_image.h"

namespace L = ImageLayout;

namespace {

const QString App = QStringLiteral("qdm-pending-changes-test");

// The sample radio with the time-out the window chooses for its rate, so that the form shows
// the file exactly and nothing is marked after loading it.
ParameterImage settledImage()
{
    ParameterImage image = sampleImage();
    image.set(
        L::InterfaceTimeout,
        static_cast<quint8>(RateMath::chooseRate(RateMath::DefaultXtal, "9600").minimumTimeout));
    return image;
}

QString currentValue(QWidget* widget)
{
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return box->text();
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        return check->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto* list = qobject_cast<QComboBox*>(widget))
        return QString::number(list->currentIndex());
    return {};
}

// Marked as the user sees it: bold, on a background that is not the palette's own.
bool looksMarked(const QWidget* widget)
{
    const QPalette::ColorRole role =
        qobject_cast<const QCheckBox*>(widget) ? QPalette::Window : QPalette::Base;
    return widget->font().bold() &&
           widget->palette().color(role) != QApplication::palette(widget).color(role);
}

} // namespace

// The marks of the fields whose values differ from what the form was last filled from.
class TestPendingChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void editMarksAndEditingBackClears_data();
    void editMarksAndEditingBackClears();
    void newReferenceClearsTheMarks();
    void defaultsAreTheReference();
    void nodeNumberCountsInZnModeOnly();
    void raisedTimeoutSaysWhy_data();
    void raisedTimeoutSaysWhy();
    void markReadsInLightAndDarkPalettes_data();
    void markReadsInLightAndDarkPalettes();

private:
    // A window with the settled sample loaded through Load File.
    std::unique_ptr<MainWindow> windowWithFile();
    // The same with another image in the file.
    std::unique_ptr<MainWindow> windowWithFile(const ParameterImage& image);
    QLabel* status(MainWindow& window);

    QTemporaryDir m_dir;
    QString m_file;
};

void TestPendingChanges::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_file = m_dir.filePath(QStringLiteral("radio.ee"));
    QString why;
    QVERIFY2(EeFormat::writeFile(m_file, EeFormat::serialise(settledImage()).value(), &why),
             qPrintable(why));
}

void TestPendingChanges::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    store.clear();
    store.sync();
}

std::unique_ptr<MainWindow> TestPendingChanges::windowWithFile(const ParameterImage& image)
{
    QString why;
    if (!EeFormat::writeFile(m_file, EeFormat::serialise(image).value(), &why))
        qWarning() << "write:" << why;
    auto window = windowWithFile();
    // The next case finds the settled sample again.
    if (!EeFormat::writeFile(m_file, EeFormat::serialise(settledImage()).value(), &why))
        qWarning() << "write:" << why;
    return window;
}

std::unique_ptr<MainWindow> TestPendingChanges::windowWithFile()
{
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    const QString path = m_file;
    window->parameterFiles().setPickers({}, [path](const QString&) { return path; });
    MessageRecorder messages;
    window->ui().Command4_1->click();
    if (messages.texts() != QStringList{QStringLiteral("File successfully loaded.")})
        qWarning() << "load:" << messages.texts();
    return window;
}

QLabel* TestPendingChanges::status(MainWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("PendingStatus"));
}

void TestPendingChanges::editMarksAndEditingBackClears_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fileValue"); // as the tool tip names it
    QTest::addColumn<int>("differing");     // parameters that differ after the edit

    QTest::newRow("field") << "RFChan1"
                           << "33"
                           << "20" << 1;
    QTest::newRow("destination box") << "Box_DestAddr_2"
                                     << "0B"
                                     << "0A" << 1;
    QTest::newRow("key box") << "DES_6"
                             << "1"
                             << "222" << 1;
    QTest::newRow("MAC box") << "MAC_1"
                             << "44"
                             << "0A" << 1;
    QTest::newRow("check box") << "ModemMode_Check"
                               << "off"
                               << "on" << 1;
    QTest::newRow("list") << "CS_Box2"
                          << "1"
                          << "Server" << 1;
    // A new rate brings its own divisor and minimum time-out with it.
    QTest::newRow("rate list") << "KV_Baud_Comb_Box"
                               << "9"
                               << "9600" << 3;
}

// Editing a control marks it, with the file's value in its tool tip and the count in the
// status bar; putting the file's value back clears the mark.
void TestPendingChanges::editMarksAndEditingBackClears()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, fileValue);
    QFETCH(int, differing);

    auto window = windowWithFile();
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QLabel* counted = status(*window);
    QVERIFY(counted && !counted->isHidden());
    QCOMPARE(counted->text(), "No parameter differs from the file.");
    const QString ownTip = widget->toolTip();
    const QString before = currentValue(widget);
    QVERIFY(!looksMarked(widget));

    setControl(widget, value);

    QVERIFY(window->pendingChanges().isMarked(widget));
    QVERIFY(looksMarked(widget));
    const QString line = QStringLiteral("In the file: ") + fileValue;
    QCOMPARE(widget->toolTip(), ownTip.isEmpty() ? line : ownTip + QLatin1Char('\n') + line);
    QCOMPARE(window->pendingChanges().differing(), differing);
    QCOMPARE(counted->text(), differing == 1 ? QStringLiteral("1 parameter differs from the file.")
                                             : QStringLiteral("%1 parameters differ from the "
                                                              "file.")
                                                   .arg(differing));

    setControl(widget, before);
    if (control == QLatin1String("KV_Baud_Comb_Box")) {
        // The list's own handling set the divisor and the time-out for 9600 again.
        QCOMPARE(window->ui().InterfaceTimeout_Box->text(),
                 QString::number(settledImage().value(L::InterfaceTimeout)));
    }
    QVERIFY(!window->pendingChanges().isMarked(widget));
    QVERIFY(!looksMarked(widget));
    QCOMPARE(widget->toolTip(), ownTip);
    QCOMPARE(window->pendingChanges().differing(), 0);
    QCOMPARE(counted->text(), "No parameter differs from the file.");
}

// Load File and Show Defaults each set a new reference: the earlier marks go.
void TestPendingChanges::newReferenceClearsTheMarks()
{
    auto window = windowWithFile();
    auto& ui = window->ui();
    setControl(ui.sys1, "42");
    setControl(ui.DES_Check, "off");
    QCOMPARE(window->pendingChanges().differing(), 2);

    MessageRecorder messages;
    ui.Command4_1->click();
    QCOMPARE(ui.sys1->text(), "200");
    QCOMPARE(window->pendingChanges().differing(), 0);
    QVERIFY(!looksMarked(ui.sys1) && !looksMarked(ui.DES_Check));

    setControl(ui.sys1, "42");
    ui.Command2->click();
    QCOMPARE(window->pendingChanges().differing(), 0);
    QVERIFY(!looksMarked(ui.sys1));
    QCOMPARE(status(*window)->text(), "No parameter differs from the defaults.");
}

// After Show Defaults the tool tips name the default values.
// Outside ZN mode the node number is not written, and its box shows the last MAC byte: a
// number typed there is no pending change until ZN mode is switched on.
void TestPendingChanges::nodeNumberCountsInZnModeOnly()
{
    auto window = windowWithFile();
    auto& ui = window->ui();
    setControl(ui.Text5, "7");
    QVERIFY(!window->pendingChanges().isMarked(ui.Text5));
    QCOMPARE(window->pendingChanges().differing(), 0);

    setControl(ui.ZNMode_Check, "on");
    QVERIFY(window->pendingChanges().isMarked(ui.Text5));
    QVERIFY(ui.Text5->toolTip().endsWith("In the file: 255"));
    QCOMPARE(window->pendingChanges().differing(), 2);
}

void TestPendingChanges::raisedTimeoutSaysWhy_data()
{
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("timeout"); // the file's
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("reason"); // the tool tip's last line; empty: not marked

    QTest::newRow("below the minimum for 9600") << 232 << 3 << "5"
                                                << "Raised to the minimum for 9600 bit/s";
    QTest::newRow("below the minimum for 1200") << 64 << 20 << "34"
                                                << "Raised to the minimum for 1200 bit/s";
    QTest::newRow("below the minimum for an unlisted rate")
        << 100 << 27 << "28"
        << "Raised to the minimum for 1476.923 bit/s";
    QTest::newRow("at the minimum") << 232 << 5 << "5" << QString();
    QTest::newRow("above the minimum") << 252 << 4 << "4" << QString();
}

// A loaded time-out below its rate's minimum is raised, marked, and its tool tip says why;
// the reason goes once the user changes the time-out.
void TestPendingChanges::raisedTimeoutSaysWhy()
{
    QFETCH(int, divisor);
    QFETCH(int, timeout);
    QFETCH(QString, shown);
    QFETCH(QString, reason);

    ParameterImage image = settledImage();
    image.set(L::BaudDivisor, static_cast<quint8>(divisor));
    image.set(L::InterfaceTimeout, static_cast<quint8>(timeout));
    auto window = windowWithFile(image);
    QLineEdit* box = window->ui().InterfaceTimeout_Box;
    const QString ownTip = QStringLiteral("Do not set to 1");

    QCOMPARE(box->text(), shown);
    QCOMPARE(window->pendingChanges().isMarked(box), !reason.isEmpty());
    const QString inFile = QStringLiteral("In the file: %1").arg(timeout);
    QCOMPARE(box->toolTip(), reason.isEmpty() ? ownTip : ownTip + '\n' + inFile + '\n' + reason);

    setControl(box, "40");
    QCOMPARE(box->toolTip(), ownTip + '\n' + inFile);
    setControl(box, shown);
    QCOMPARE(box->toolTip(), reason.isEmpty() ? ownTip : ownTip + '\n' + inFile);
}

void TestPendingChanges::defaultsAreTheReference()
{
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    auto& ui = window->ui();
    QVERIFY(status(*window)->isHidden()); // nothing to compare with yet
    setControl(ui.RFChan1, "30");
    QVERIFY(!looksMarked(ui.RFChan1));

    ui.Command2->click();
    setControl(ui.RFChan1, "30");
    setControl(ui.FullDuplex_Check, "off");

    QCOMPARE(ui.RFChan1->toolTip(), "range: 16 - 47\nDefault: 16");
    QCOMPARE(ui.FullDuplex_Check->toolTip(), "Default: on");
    QCOMPARE(status(*window)->text(), "2 parameters differ from the defaults.");
}

void TestPendingChanges::markReadsInLightAndDarkPalettes_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");

    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << QColor(48, 140, 198);
    QTest::newRow("dark") << QColor(30, 30, 30) << QColor(230, 230, 230) << QColor(42, 130, 218);
}

// The tint stands out from the background and keeps the text readable on it.
void TestPendingChanges::markReadsInLightAndDarkPalettes()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);

    const QColor tinted = ChangeMark::tint(base, highlight);
    QVERIFY(tinted != base);
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.lightness() - b.lightness()) + std::abs(a.hue() - b.hue());
    };
    QVERIFY2(distance(tinted, base) >= 20, qPrintable(tinted.name()));
    QVERIFY2(std::abs(tinted.lightness() - text.lightness()) >= 100, qPrintable(tinted.name()));

    // A box marked under that palette gets the tint and gives its own colour back.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    const QPalette previous = QApplication::palette();
    QApplication::setPalette(palette);
    QLineEdit box;
    ChangeMark::apply(&box, true);
    QCOMPARE(box.palette().color(QPalette::Base), tinted);
    QVERIFY(box.font().bold());
    ChangeMark::apply(&box, false);
    QCOMPARE(box.palette().color(QPalette::Base), base);
    QVERIFY(!box.font().bold());
    QApplication::setPalette(previous);
}

QTEST_MAIN(TestPendingChanges)
#include "test_pending_changes.moc"
