#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/rules/field_rule.h"
#include "gui/window/main_window.h"
#include "gui/window/twip_geometry.h"
#include "support/sample_image.h"

namespace {

const QString App = QStringLiteral("qdm-text-fit-test");

// A caption as drawn: the access key's marker gone, a doubled one shown once.
QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The widest text a box takes: as many of its widest allowed character as its key filter
// lets in.
QString widestValue(const QLineEdit& box, FieldRule::Field field)
{
    const FieldRule& rule = FieldRule::of(field);
    const bool hexadecimal = rule.base == FieldRule::Base::Hexadecimal;
    const QString allowed =
        hexadecimal ? QStringLiteral("0123456789ABCDEF") : QStringLiteral("0123456789");
    const QFontMetricsF metrics(box.font());
    QChar widest = allowed.front();
    for (const QChar c : allowed) {
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    }
    return QString(rule.keyLimit, widest);
}

// Where a line edit draws its text: inside its frame and the box's own margins.
QRect lineEditTextRect(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect r = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    r = r.marginsRemoved(edit.textMargins());
    // QLineEdit keeps two pixels to each side; its line is centred in the whole height.
    return r.adjusted(2, 0, -2, 0);
}

QRect comboTextRect(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    return combo.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
        .adjusted(1, 0, -1, 0);
}

QRect buttonTextRect(const QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const bool check = qobject_cast<const QCheckBox*>(&button);
    if (!check) {
        QRect r = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        return r.adjusted(margin / 2, 0, -margin / 2, 0);
    }
    return button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
}

QRect groupTitleRect(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box.alignment();
    option.lineWidth = 1;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       &box);
}

// Collects what does not fit, each as a line naming the control and the shortfall.
class FitReport
{
public:
    void text(const QWidget& control, const QString& text, const QRect& space)
    {
        if (text.isEmpty())
            return;
        const QFontMetricsF metrics(control.font());
        const qreal width = metrics.horizontalAdvance(text);
        const qreal height = metrics.height();
        if (width > space.width() || height > space.height())
            m_lines.append(QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6")
                               .arg(control.objectName(), text)
                               .arg(width, 0, 'f', 1)
                               .arg(height, 0, 'f', 1)
                               .arg(space.width())
                               .arg(space.height()));
    }

    // A control must lie whole within its frame, below the frame's title.
    void inside(const QWidget& control)
    {
        const auto* frame = qobject_cast<const QGroupBox*>(control.parentWidget());
        if (!frame)
            return;
        const QRect title = groupTitleRect(*frame);
        const QRect g = control.geometry();
        if (!frame->rect().contains(g) || g.top() < title.bottom())
            m_lines.append(QStringLiteral("%1 at (%2,%3 %4x%5) is cut by %6 (%7x%8, title to %9)")
                               .arg(control.objectName())
                               .arg(g.x())
                               .arg(g.y())
                               .arg(g.width())
                               .arg(g.height())
                               .arg(frame->objectName())
                               .arg(frame->width())
                               .arg(frame->height())
                               .arg(title.bottom()));
    }

    [[nodiscard]] QString lines() const { return m_lines.join(QLatin1Char('\n')); }
    [[nodiscard]] bool empty() const { return m_lines.isEmpty(); }

private:
    QStringList m_lines;
};

} // namespace

// Every caption, range hint and field value of the main window fits the space its control
// gives it, whatever the desktop's font size; the screen's scale is set for the whole run
// (QT_SCALE_FACTOR, one CTest entry per factor). The window itself keeps one size.
class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyTextFits_data();
    void everyTextFits();
    void defaultFontKeepsTheInventory();
    void windowHasOneSize();

private:
    [[nodiscard]] std::unique_ptr<MainWindow> openWindow(qreal pointSize);

    QTemporaryDir m_dir;
    QFont m_appFont;
};

void TestTextFit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_appFont = QApplication::font();
    // The run's scale is the one asked for: otherwise every row would test factor 1.
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const qreal expected = factor.isEmpty() ? 1.0 : factor.toDouble();
    QCOMPARE(qApp->devicePixelRatio(), expected);
}

void TestTextFit::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    store.clear();
    // Node number and ZN mode shown: the tallest form.
    store.setValue(QStringLiteral("Settings/Extras_Visible"), QStringLiteral("True"));
    store.sync();
}

void TestTextFit::cleanup()
{
    QApplication::setFont(m_appFont);
}

std::unique_ptr<MainWindow> TestTextFit::openWindow(qreal pointSize)
{
    QFont font = m_appFont;
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
    auto window = std::make_unique<MainWindow>(App);
    window->show();
    window->activate();
    return window;
}

void TestTextFit::everyTextFits_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("11 pt") << 11.0;
    QTest::newRow("14 pt") << 14.0;
}

void TestTextFit::everyTextFits()
{
    QFETCH(qreal, pointSize);
    auto window = openWindow(pointSize);
    auto& ui = window->ui();
    // The labels filled from a radio (delivery, firmware, MAC address) with real values.
    window->image() = sampleImage();
    QVERIFY(window->decodeImage());
    for (QWidget* mac : {ui.MAC_0, ui.MAC_1, ui.MAC_2})
        mac->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // The field each hint lies in: its typed value must end before the hint begins.
    const QHash<QLineEdit*, QLineEdit*> hintOf{{ui.RFChan1, ui.Text1},
                                               {ui.TXRetries, ui.Text2},
                                               {ui.BCastCount, ui.Text3},
                                               {ui.sys1, ui.Text4},
                                               {ui.Text5, ui.Text6}};
    using F = FieldRule::Field;
    QHash<QLineEdit*, F> fieldOf{{ui.RFChan1, F::RfChannel},
                                 {ui.TXRetries, F::TxRetries},
                                 {ui.BCastCount, F::BroadcastAttempts},
                                 {ui.sys1, F::SystemId},
                                 {ui.Text5, F::NodeNumber},
                                 {ui.InterfaceTimeout_Box, F::InterfaceTimeout}};
    for (QLineEdit* box : {ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3, ui.DES_4, ui.DES_5, ui.DES_6})
        fieldOf.insert(box, F::EncryptionKey);
    for (QLineEdit* box : {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                           ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5})
        fieldOf.insert(box, F::DestinationAddress);
    for (QLineEdit* box : {ui.MAC_0, ui.MAC_1, ui.MAC_2})
        fieldOf.insert(box, F::Mac);

    FitReport report;
    const auto controls = ui.centralWidget->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!control->isVisibleTo(window.get()))
            continue;
        report.inside(*control);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            report.text(*label, shownText(label->text()), label->contentsRect());
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QRect space = lineEditTextRect(*edit);
            if (!fieldOf.contains(edit)) {
                report.text(*edit, edit->text(), space);
                continue;
            }
            if (QLineEdit* hint = hintOf.value(edit))
                space.setRight(std::min(space.right(), hint->x() - edit->x() - 1));
            report.text(*edit, widestValue(*edit, fieldOf.value(edit)), space);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // The port list's names are the system's, as long as they come; they are cut
            // short rather than widen the window (windowHasOneSize).
            if (combo == ui.Settings_Port_Box2)
                continue;
            for (int i = 0; i < combo->count(); ++i)
                report.text(*combo, combo->itemText(i), comboTextRect(*combo));
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            report.text(*button, shownText(button->text()), buttonTextRect(*button));
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            report.text(*frame, frame->title(), groupTitleRect(*frame));
        }
    }
    QVERIFY2(report.empty(), qPrintable(report.lines()));
}

// At the default font of 9 pt every control has the inventory's own size and place.
void TestTextFit::defaultFontKeepsTheInventory()
{
    auto window = openWindow(9.0);
    const int dpi = window->logicalDpiX();
    int placed = 0;
    for (QWidget* control : window->ui().centralWidget->findChildren<QWidget*>()) {
        const auto twips = TwipGeometry::twipRect(*control);
        if (!twips)
            continue;
        ++placed;
        const QSize size(TwipGeometry::toPixels(twips->width(), dpi),
                         TwipGeometry::toPixels(twips->height(), dpi));
        QCOMPARE(control->size(), size);
        if (control->parentWidget() != nullptr && !control->parentWidget()->layout())
            QCOMPARE(control->pos(), QPoint(TwipGeometry::toPixels(twips->x(), dpi),
                                            TwipGeometry::toPixels(twips->y(), dpi)));
    }
    QVERIFY(placed > 0);
}

// Not resizable, no Maximize, no size grip, and one size whatever the ports are called.
void TestTextFit::windowHasOneSize()
{
    QSize sizes[2];
    const QString devices[2]{
        QStringLiteral("/dev/ttyS9"),
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3D4E5-if00-port0")};
    for (int i = 0; i < 2; ++i) {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App)
            .setValue(QStringLiteral("Ports/COM1"), devices[i]);
        auto window = openWindow(9.0);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The list is named a moment after the window is shown.
        QTRY_VERIFY(window->ui().Settings_Port_Box2->itemText(0).contains(devices[i]));
        sizes[i] = window->size();
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->minimumSize(), window->size());
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window->statusBar()->isSizeGripEnabled());
    }
    QCOMPARE(sizes[1], sizes[0]);
}

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
