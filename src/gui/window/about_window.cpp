#include "gui/window/about_window.h"

#include <QKeyEvent>
#include <QWindow>

#include "core/settings/app_settings.h"
#include "gui/window/messages.h"
#include "gui/window/twip_geometry.h"
#include "ui_about_window.h"

#ifndef QDM_VERSION_MAJOR
#define QDM_VERSION_MAJOR 1
#endif
#ifndef QDM_VERSION_MINOR
#define QDM_VERSION_MINOR 11
#endif
#ifndef QDM_VERSION_REVISION
#define QDM_VERSION_REVISION 0
#endif

// Q_INIT_RESOURCE must be used outside any namespace; a static library's resources are
// registered only when something asks for them, and once is enough.
static void initAboutResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(about_window);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

constexpr int TwipsPerInch = 1440;

// The window as designed, in twips.
constexpr int WindowWidth = 6330;
constexpr int WindowHeight = 2955;
constexpr int LabelLeft = 120;
constexpr int LabelStartTop = -550;
constexpr int LabelWidth = 6255;
constexpr int LabelHeight = 735;
constexpr int TextTop = 600;
constexpr int TextWidth = 3735;
constexpr int TextHeight = 2295;
constexpr int ImageLeft = 3960;
constexpr int ImageTop = 840;
constexpr int OkayLeft = 4440;
constexpr int OkayTop = 2280;
constexpr int OkayWidth = 1215;
constexpr int OkayHeight = 375;

// One animation step.
constexpr int LabelStep = 20;
constexpr int TextStep = 138;
constexpr int Steps = 28;
// The picture's final size in pixels.
constexpr int ImagePixelsWide = 144;
constexpr int ImagePixelsHigh = 57;

} // namespace

AboutWindow::AboutWindow(AppSettings& settings, std::function<void()> applySettings, QWidget* owner)
    : QDialog(nullptr), m_ui(std::make_unique<Ui::AboutWindow>()), m_settings(settings),
      m_applySettings(std::move(applySettings)), m_owner(owner), m_labelTop(LabelStartTop),
      m_textLeft(-TextWidth), m_imageWidth(1), m_imageHeight(1)
{
    initAboutResources();
    m_ui->setupUi(this);

    m_ui->Label1->setText(tr("Northfield Radio Systems"));
    m_ui->Text1->setPlainText(contactText());
    // What a screen reader says for the text box and the picture.
    m_ui->Text1->setAccessibleName(tr("Contact details and version"));
    m_ui->Image1->setAccessibleName(tr("Picture of the radio"));

    m_timer.setInterval(StepMs);
    connect(&m_timer, &QTimer::timeout, this, &AboutWindow::step);
    connect(m_ui->Okay, &QPushButton::clicked, this, &QDialog::accept);

    // The window looks at every key before the control that has the focus does.
    installEventFilter(this);
    const QList<QWidget*> controls = findChildren<QWidget*>();
    for (QWidget* control : controls)
        control->installEventFilter(this);

    // Not a child of the owner: disabling the owner would disable this window with it. Keep
    // it in front of the owner all the same.
    if (owner) {
        winId();
        if (QWindow* ownerWindow = owner->window()->windowHandle())
            windowHandle()->setTransientParent(ownerWindow);
    }
    place();
}

AboutWindow::~AboutWindow()
{
    releaseOwner();
}

AboutWindow* AboutWindow::open(AppSettings& settings, std::function<void()> applySettings,
                               QWidget* owner)
{
    auto* window = new AboutWindow(settings, std::move(applySettings), owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        owner->setEnabled(false);
    window->show();
    return window;
}

QString AboutWindow::versionText(int major, int minor)
{
    return QString::number(major) + QLatin1Char('.') +
           QString::number(minor).rightJustified(2, QLatin1Char('0'));
}

QString AboutWindow::contactText()
{
    const QStringList lines{
        tr("1200 Example Parkway, Suite 5"),
        tr("Northfield, EX 01234-5678"),
        tr("Tel: (555) 555-0142"),
        tr("Fax: ") + tr("(555) 555-0143"),
        tr("www.example.com"),
        tr("email: ") + tr("support@example.com"),
        tr("Version: ") + versionText(QDM_VERSION_MAJOR, QDM_VERSION_MINOR),
        tr("Revision: ") + QString::number(QDM_VERSION_REVISION),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void AboutWindow::place()
{
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    const auto x = [dpiX](double twips) { return TwipGeometry::toPixels(qRound(twips), dpiX); };
    const auto y = [dpiY](double twips) { return TwipGeometry::toPixels(qRound(twips), dpiY); };

    setFixedSize(x(WindowWidth), y(WindowHeight));
    m_ui->Label1->setGeometry(x(LabelLeft), y(m_labelTop), x(LabelWidth), y(LabelHeight));
    m_ui->Text1->setGeometry(x(m_textLeft), y(TextTop), x(TextWidth), y(TextHeight));
    m_ui->Image1->setGeometry(x(ImageLeft), y(ImageTop), x(m_imageWidth), y(m_imageHeight));
    m_ui->Okay->setGeometry(x(OkayLeft), y(OkayTop), x(OkayWidth), y(OkayHeight));
}

void AboutWindow::startAnimation()
{
    m_commands.clear();
    // Only the first activation after opening finds the name above the top border; later
    // ones (after another window had the focus) move nothing.
    if (m_labelTop > 0 || m_timer.isActive())
        return;
    step();
}

void AboutWindow::step()
{
    if (m_labelTop > 0) {
        m_timer.stop();
        return;
    }
    const double twipsPerPixelX = double(TwipsPerInch) / logicalDpiX();
    const double twipsPerPixelY = double(TwipsPerInch) / logicalDpiY();
    m_labelTop += LabelStep;
    m_textLeft += TextStep;
    m_imageWidth += ImagePixelsWide * twipsPerPixelX / Steps;
    m_imageHeight += ImagePixelsHigh * twipsPerPixelY / Steps;
    place();
    if (m_labelTop > 0)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

bool AboutWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        startAnimation();
    return QDialog::event(event);
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Platforms that never activate the window (a headless one) still see it open.
    startAnimation();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_lastKey = nullptr;
        m_lastKeyTarget.clear();
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        const bool handedOn =
            event == m_lastKey && m_lastKeyTarget && m_lastKeyTarget->parentWidget() == target;
        m_lastKey = event;
        m_lastKeyTarget = target;
        if (!handedOn) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            for (const QChar c : typed) {
                if (const auto command = m_commands.feed(c))
                    run(*command);
            }
        }
    }
    // Keys are looked at, never taken: the focused control still gets every one.
    return QDialog::eventFilter(watched, event);
}

void AboutWindow::run(const HiddenCommands::Command& command)
{
    switch (command.setting) {
    case HiddenCommands::Switch::ExtrasVisible:
        m_settings.setExtrasVisible(command.value);
        break;
    case HiddenCommands::Switch::ParityVisible:
        m_settings.setParityVisible(command.value);
        break;
    }
    if (m_applySettings)
        m_applySettings();
    Messages::show(this, command.value ? tr("Extra settings now visible.")
                                       : tr("Extra settings now hidden."));
}

void AboutWindow::done(int result)
{
    m_timer.stop();
    releaseOwner();
    QDialog::done(result);
}

void AboutWindow::releaseOwner()
{
    if (m_owner)
        m_owner->setEnabled(true);
    m_owner.clear();
}
