#include "gui/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QStatusBar>
#include <QTimer>

#include "core/image/checked_encoder.h"
#include "gui/commands/parameter_files.h"
#include "gui/commands/radio_commands.h"
#include "gui/commands/radio_finder.h"
#include "gui/form/baud_rate_selector.h"
#include "gui/form/factory_defaults.h"
#include "gui/form/form_decoder.h"
#include "gui/form/form_reader.h"
#include "gui/form/parameter_form.h"
#include "gui/form/pending_changes.h"
#include "gui/window/about_window.h"
#include "gui/window/accessible_names.h"
#include "gui/window/app_icon.h"
#include "gui/window/extras_layout.h"
#include "gui/window/form_control_map.h"
#include "gui/window/help_message.h"
#include "gui/window/pc_settings_panel.h"
#include "gui/window/port_list.h"
#include "gui/window/twip_geometry.h"

MainWindow::MainWindow(const QString& applicationName, QWidget* parent)
    : QMainWindow(parent), m_settings(applicationName), m_timer3(this)
{
    m_ui.setupUi(this);
    m_form = FormControlMap::build(m_ui);
    // The window is as large as its contents; the parameter form has a fixed size. Nothing
    // to maximise or drag larger, then: the window manager is told so.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    statusBar()->setSizeGripEnabled(false);
    TwipGeometry::placeDescendants(*m_ui.centralWidget);
    setUpHintBoxes();
    AccessibleNames::apply(m_ui, m_form);

    m_timer3.setObjectName(QStringLiteral("Timer3"));
    m_timer3.setSingleShot(true);
    m_timer3.setInterval(5000);

    m_baudRate = new BaudRateSelector(*m_ui.KV_Baud_Comb_Box, *m_ui.KV_BaudBox0,
                                      *m_ui.InterfaceTimeout_Box, m_state, this, this);
    new ParameterForm(m_form, m_state, this);
    m_pending = new PendingChanges(m_form, m_state, *statusBar(), this);
    connect(m_ui.Command2, &QPushButton::clicked, this, [this] {
        // A radio command in progress owns the image; replacing it underneath would mix the
        // two.
        {
            const CommandLock::Hold hold(m_commandLock);
            if (!hold.held())
                return;
            FactoryDefaults::apply(m_form, m_image, m_settings.defaultKey());
        }
        m_pending->referToForm(PendingChanges::Source::Defaults);
    });
    // Before load: the selections that loading makes reach the panel, which ignores them.
    m_pcSettings = new PcSettingsPanel(
        {*m_ui.Settings_Port_Box2, *m_ui.Settings_Baud_Box2, *m_ui.Check1, *m_ui.Combo2}, m_state,
        m_settings, m_link, m_timer3, this);
    connect(this, &MainWindow::activated, m_pcSettings, &PcSettingsPanel::apply);
    connect(this, &MainWindow::unloading, this, &MainWindow::unload);
    auto* radio =
        new RadioCommands({m_image, m_state, m_commandLock, m_link, m_transfer, m_form,
                           *statusBar(), this, [this] { return decodeImage(); },
                           [this](const ParameterImage& image) {
                               m_pending->referToImage(PendingChanges::Source::Radio, image);
                           }},
                          this);
    // While a command holds the image, the other radio and file commands are refused and
    // their buttons disabled.
    connect(&m_commandLock, &CommandLock::heldChanged, this, [this](bool held) {
        for (QPushButton* button :
             {m_ui.Button_Read, m_ui.Button_Write, m_ui.Command4_1, m_ui.Command3_1, m_ui.Command2})
            button->setEnabled(!held);
    });
    connect(m_ui.Button_Read, &QPushButton::clicked, radio, &RadioCommands::readRadio);
    connect(m_ui.Button_Write, &QPushButton::clicked, radio, &RadioCommands::writeRadio);
    m_finder = new RadioFinder({m_commandLock, m_link, *m_ui.Settings_Port_Box2,
                                *m_ui.Settings_Baud_Box2, *m_ui.Check1, *statusBar(), this},
                               *m_ui.Button_Find, this);

    m_files = new ParameterFiles(
        m_image, m_commandLock,
        [this] {
            decodeImage();
            m_pending->referToImage(PendingChanges::Source::File, m_image);
        },
        [this](ParameterImage& image) {
            return CheckedEncoder::encode(FormReader::read(m_form, m_state.multiBuild),
                                          m_state.timeoutMinimum, image);
        },
        this);
    // A saved file is compared with as a loaded one is.
    connect(m_files, &ParameterFiles::saved, m_pending, [this](const ParameterImage& saved) {
        m_pending->referToImage(PendingChanges::Source::File, saved);
    });
    connect(m_ui.Command3_1, &QPushButton::clicked, m_files, [this] { m_files->save(); });
    connect(m_ui.Command4_1, &QPushButton::clicked, m_files, [this] { m_files->load(); });
    connect(m_ui.Button_About, &QPushButton::clicked, this, &MainWindow::openAbout);
    connect(m_ui.Button_Help, &QPushButton::clicked, this, [this] { HelpMessage::show(this); });

    load(applicationName);
}

MainWindow::~MainWindow()
{
    // The About window is not our child (a disabled parent would disable it too), and it
    // works on our settings: it must not outlive us.
    delete m_about.data();
}

void MainWindow::setUpHintBoxes()
{
    // The range hints lie inside the right end of their fields: same background, grey text.
    // A click on one enters its field (RangeHint); they are not tab stops.
    for (QLineEdit* hint : {m_ui.Text1, m_ui.Text2, m_ui.Text3, m_ui.Text4, m_ui.Text6}) {
        QPalette palette = hint->palette();
        palette.setColor(QPalette::Text, palette.color(QPalette::PlaceholderText));
        hint->setPalette(palette);
        hint->raise();
    }
}

void MainWindow::load(const QString& applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    // On Wayland the desktop finds the icon and the menu entry through the desktop entry's
    // name. The icon itself comes once the window is shown (finishStartUp).
    QGuiApplication::setDesktopFileName(AppIcon::desktopId());
    applyStoredSettings();
    setWindowTitle(tr("QDM Data Utility"));
#ifdef Q_OS_WIN
    m_state.ntFamily = true;
#else
    m_state.ntFamily = false;
#endif
    m_link.setNtFamily(m_state.ntFamily);
    // One snapshot for the port list and the link: the entry picked is the device opened.
    // The system's port scan is not needed to show the window: the link takes the snapshot
    // when it first opens a port, the list is named a moment after the window is shown.
    m_link.setPortDirectory([this] { return PortDirectory::discover(m_settings.namedPorts()); });
    PortList::refreshOnOpen(*m_ui.Settings_Port_Box2, [this] { refreshPortList(); });
    PortList::elideNames(*m_ui.Settings_Port_Box2);
}

void MainWindow::finishStartUp()
{
    // Every window and message box shows the utility's icon. Loading it wakes Qt's image
    // and icon plugins, which the window's first appearance need not wait for.
    QApplication::setWindowIcon(AppIcon::icon());
    if (!m_portListNamed)
        fillPortList();
}

void MainWindow::refreshPortList()
{
    // The first opening only names the list after the snapshot the link has (or takes now).
    if (!m_portListNamed) {
        fillPortList();
        return;
    }
    m_link.setPortDirectory(m_link.portDirectory().rediscovered(m_settings.namedPorts()));
    // The catalogue's absence was told at start-up; a refresh that cannot read it keeps the
    // entries as they are.
    if (const auto names = PortList::systemPortNames(m_state.ntFamily, m_link.portDirectory()))
        PortList::fill(*m_ui.Settings_Port_Box2, names, this);
}

void MainWindow::fillPortList()
{
    m_portListNamed = true;
    PortList::fill(*m_ui.Settings_Port_Box2,
                   PortList::systemPortNames(m_state.ntFamily, m_link.portDirectory()), this);
}

AboutWindow* MainWindow::aboutWindow() const
{
    return m_about.data();
}

void MainWindow::openAbout()
{
    if (m_about)
        return;
    m_about = AboutWindow::open(
        m_settings, [this] { applyStoredSettings(); }, this);
}

void MainWindow::applyStoredSettings()
{
    const StoredSettings stored = m_settings.load();
    m_ui.Settings_Port_Box2->setCurrentIndex(stored.portIndex);
    m_ui.Settings_Baud_Box2->setCurrentIndex(stored.baudIndex);
    m_ui.Check1->setChecked(stored.parity != 0);
    m_state.xtal = stored.xtal;
    m_state.multiBuild = stored.multiBuild;
    m_ui.Label8->setVisible(stored.extrasVisible);
    ExtrasLayout::apply(m_ui, !m_ui.Label8->isHidden());
}

bool MainWindow::decodeImage()
{
    FormDecoder decoder(m_form, m_image, m_state, this);
    const bool decoded = decoder.decode();
    m_pending->noteRaisedTimeout(decoder.raisedTimeoutRate());
    return decoded;
}

void MainWindow::activate()
{
    m_ui.Combo2->setCurrentIndex(m_state.multiBuild ? 1 : 0);
    m_state.settingsReady = true;
    Q_EMIT activated();
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        activate();
    // Once the window has been drawn the first time, on the next pass of the event loop.
    if (event->type() == QEvent::Paint && !m_startUpFinishing) {
        m_startUpFinishing = true;
        QTimer::singleShot(0, this, &MainWindow::finishStartUp);
    }
    return QMainWindow::event(event);
}

void MainWindow::unload()
{
    m_finder->cancel();
    m_transfer.abort();
    m_exchange.abort();
    // Nobody is left to tell about a port that would not close.
    (void)m_link.close();
    (void)m_link.takeNotices();
    if (m_about)
        m_about->close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    Q_EMIT unloading();
    QMainWindow::closeEvent(event);
}
