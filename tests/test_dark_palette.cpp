/*
 * Checks that, under the Fusion style with DarkPalette's palette set application-wide, the main
 * window and the about window draw every visible text with enough contrast. It also checks that
 * the encryption tick box recolours only the text of its label and key boxes. Contrast uses the
 * WCAG formulas in the helpers: textAndBackground picks the palette roles a widget draws with,
 * showsText limits the check to widgets that show text, and checkReadable walks a window's
 * children comparing each ratio with 4.5, or 3 for widgets listed as grey. initTestCase redirects
 * settings to a temporary directory before any window is built.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "gui/commands/parameter_files.h"
#include "gui/form/pending_changes.h"
#include "gui/window/about_window.h"
#include "gui/window/dark_palette.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"

namespace {

// WCAG's relative luminance and contrast ratio (1 to 21); a colour with alpha is first laid
// over its background.
double luminance(const QColor& c)
{
    // Turns an sRGB channel in 0 to 1 into linear light: a straight line up to 0.03928, a 2.4
    // power curve above it.
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Weights for red, green and blue: white gives 1 and black gives 0.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor fg, const QColor& bg)
{
    // fg is first composited over bg by its alpha. For example, white at alpha 0.5 over black
    // becomes 0.5 in each channel before it is measured.
    const double a = fg.alphaF();
    fg = QColor::fromRgbF(fg.redF() * a + bg.redF() * (1 - a),
                          fg.greenF() * a + bg.greenF() * (1 - a),
                          fg.blueF() * a + bg.blueF() * (1 - a));
    const double l1 = luminance(fg);
    const double l2 = luminance(bg);
    // The 0.05 terms bound the ratio: white on black gives 1.05 / 0.05 = 21 and equal colours give
    // 1. Taking max and min makes the argument order irrelevant.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// The text colour of a widget and the colour it is drawn on.
std::pair<QColor, QColor> textAndBackground(const QWidget* w)
{
    const QPalette& p = w->palette();
    // Editable text is drawn in Text on Base.
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return {p.color(QPalette::Active, QPalette::Text),
                p.color(QPalette::Active, QPalette::Base)};
    // Push buttons and combo boxes use ButtonText on Button. Labels, check boxes and group boxes
    // fall through to WindowText on Window. Only the Active group is read.
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w))
        return {p.color(QPalette::Active, QPalette::ButtonText),
                p.color(QPalette::Active, QPalette::Button)};
    return {p.color(QPalette::Active, QPalette::WindowText),
            p.color(QPalette::Active, QPalette::Window)};
}

bool showsText(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QGroupBox*>(w);
}

// Normal text needs a contrast of 4.5 (WCAG AA); the deliberately grey texts (the range hints,
// the key while encryption is off) 3, as large or incidental text.
void checkReadable(const QWidget* top, const QSet<const QWidget*>& grey)
{
    // findChildren searches recursively, so widgets nested in layouts and group boxes are checked
    // too.
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        // Hidden widgets are skipped, so a test that wants one measured must show it first, as
        // mainWindowReadable does with MAC_0.
        if (!w->isVisible() || !showsText(w))
            continue;
        const auto [text, background] = textAndBackground(w);
        const double needed = grey.contains(w) ? 3.0 : 4.5;
        const double ratio = contrast(text, background);
        // QVERIFY2 returns from this helper on failure, so only the first unreadable widget is
        // reported. Its message gives the name, both colours and the ratio to two decimals.
        QVERIFY2(ratio >= needed,
                 qPrintable(QStringLiteral("%1: %2 on %3, contrast %4")
                                .arg(w->objectName(), text.name(), background.name())
                                .arg(ratio, 0, 'f', 2)));
    }
}

} // namespace

// The windows on a dark desktop: Fusion with a dark palette. Every text keeps a readable
// contrast, and the data-encryption colours come from the palette, not from fixed black.
class TestDarkPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void encryptionColours();
    void encryptionKeepsChangeMarks();
    void mainWindowReadable_data();
    void mainWindowReadable();
    void aboutWindowReadable();

private:
    // Holds the redirected settings for the whole run and is removed with the test object.
    QTemporaryDir m_dir;
};

void TestDarkPalette::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Redirects user-scope native settings into the temporary directory, so the tests neither read
    // nor change the real user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // Written before any test creates a window.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
              AppSettings::executableBaseName())
        .setValue(QStringLiteral("Settings/Extras_Visible"), QStringLiteral("True"));
    // Style and palette are set once, and every window in the tests below is built under them.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(DarkPalette::make());
}

void TestDarkPalette::encryptionColours()
{
    MainWindow window;
    window.show();
    auto& ui = window.ui();
    const QPalette dark = DarkPalette::make();
    const QList<QLineEdit*> key{ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3,
                                ui.DES_4, ui.DES_5, ui.DES_6};

    // Compares the label and each key box with one colour group of the dark palette: Active when
    // encryption is on, Disabled when it is off.
    auto check = [&](QPalette::ColorGroup group) {
        QCOMPARE(ui.Label3->palette().color(QPalette::Active, QPalette::WindowText),
                 dark.color(group, QPalette::WindowText));
        for (QLineEdit* box : key)
            QCOMPARE(box->palette().color(QPalette::Active, QPalette::Text),
                     dark.color(group, QPalette::Text));
    };
    ui.DES_Check->setChecked(true);
    check(QPalette::Active); // the palette's own text colour
    // Unticking must switch to the palette's Disabled text colour rather than a fixed one. Ticking
    // again restores the Active colour.
    ui.DES_Check->setChecked(false);
    check(QPalette::Disabled);
    ui.DES_Check->setChecked(true);
    check(QPalette::Active);
}

// A key box marked as a pending change keeps its tint when encryption is switched off and
// on: the encryption's colour is the text only.
void TestDarkPalette::encryptionKeepsChangeMarks()
{
    MainWindow window;
    window.show();
    auto& ui = window.ui();
    const QString file = QStringLiteral(QDM_FIXTURES_DIR "/field_unit.ee");
    // The file picker is replaced by one that always returns the fixture, so clicking Command4_1
    // loads it without a dialog. The recorder confirms the load message and that nothing else was
    // shown.
    window.parameterFiles().setPickers({}, [file](const QString&) { return file; });
    {
        MessageRecorder messages;
        ui.Command4_1->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("File successfully loaded.")});
    }
    QVERIFY(ui.DES_Check->isChecked());
    // Editing the key box marks it as a pending change, which shows as a Base colour different
    // from the application palette's.
    ui.DES_3->setText(QStringLiteral("1"));
    QVERIFY(window.pendingChanges().isMarked(ui.DES_3));
    const QColor tint = ui.DES_3->palette().color(QPalette::Active, QPalette::Base);
    QVERIFY(tint != QApplication::palette(ui.DES_3).color(QPalette::Active, QPalette::Base));

    ui.DES_Check->setChecked(false);
    ui.DES_Check->setChecked(true);
    // After toggling off and on, the tint survives and only the text colour was reset, to the
    // palette's Active text.
    QCOMPARE(ui.DES_3->palette().color(QPalette::Active, QPalette::Base), tint);
    QCOMPARE(ui.DES_3->palette().color(QPalette::Active, QPalette::Text),
             DarkPalette::make().color(QPalette::Active, QPalette::Text));
    // The tint must still leave normal text readable at the full 4.5 threshold.
    QVERIFY(contrast(ui.DES_3->palette().color(QPalette::Active, QPalette::Text), tint) >= 4.5);
}

void TestDarkPalette::mainWindowReadable_data()
{
    QTest::addColumn<bool>("encryption");
    QTest::newRow("encryption on") << true;
    QTest::newRow("encryption off") << false;
}

void TestDarkPalette::mainWindowReadable()
{
    QFETCH(bool, encryption);
    MainWindow window;
    window.show();
    auto& ui = window.ui();
    // The box is flipped both ways so the colours are the ones its change sets.
    ui.DES_Check->setChecked(!encryption);
    ui.DES_Check->setChecked(encryption);
    // Shown explicitly because checkReadable skips hidden widgets.
    ui.MAC_0->show();

    // Text1 to Text4 and Text6 are held to the lower 3:1 threshold in both rows.
    QSet<const QWidget*> grey{ui.Text1, ui.Text2, ui.Text3, ui.Text4, ui.Text6};
    // With encryption off, the label and key boxes are drawn in Disabled colours and are judged at
    // 3 as well.
    if (!encryption) {
        for (const QWidget* w : {static_cast<QWidget*>(ui.Label3), static_cast<QWidget*>(ui.DES_0),
                                 static_cast<QWidget*>(ui.DES_1), static_cast<QWidget*>(ui.DES_2),
                                 static_cast<QWidget*>(ui.DES_3), static_cast<QWidget*>(ui.DES_4),
                                 static_cast<QWidget*>(ui.DES_5), static_cast<QWidget*>(ui.DES_6)})
            grey.insert(w);
    }
    checkReadable(&window, grey);
}

void TestDarkPalette::aboutWindowReadable()
{
    AppSettings settings(AppSettings::executableBaseName());
    // The QPointer follows the window's deletion, and the next check requires the window to exist.
    QPointer<AboutWindow> about = AboutWindow::open(
        settings, [] {}, nullptr);
    QVERIFY(about);
    checkReadable(about, {});
    // No parent was given, so the test deletes the window itself.
    delete about.data();
}

QTEST_MAIN(TestDarkPalette)
#include "test_dark_palette.moc"
