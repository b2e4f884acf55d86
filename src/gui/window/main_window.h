#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "core/image/parameter_image.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "link/serial_link.h"
#include "gui/commands/command_lock.h"
#include "core/settings/app_settings.h"
#include "gui/window/program_state.h"
#include "ui_main_window.h"

class AboutWindow;
class BaudRateSelector;
class PcSettingsPanel;
class RadioFinder;
class ParameterFiles;
class PendingChanges;

// The utility's one main window. It owns the controls of the inventory (named as the rest of
// the program refers to them: ui().RFChan1, ui().DES_3, ...), and, for the whole run, the
// parameter image and the program-wide values.
//
// Life cycle: the constructor runs Load (stored settings, title, platform; the port list is
// named once the window is shown); every activation of the window runs Activate; closing it
// runs Unload.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QString& applicationName = AppSettings::executableBaseName(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] Ui::MainWindow& ui() { return m_ui; }
    [[nodiscard]] ParameterImage& image() { return m_image; }
    [[nodiscard]] ProgramState& state() { return m_state; }
    [[nodiscard]] AppSettings& settings() { return m_settings; }
    [[nodiscard]] CommandLock& commandLock() { return m_commandLock; }
    // The exchange time-out timer: single shot, 5000 ms until the PC settings are applied.
    [[nodiscard]] QTimer& timer3() { return m_timer3; }
    // Port slot 0: its settings come from the PC settings panel, its port numbers from the
    // port directory taken at load.
    [[nodiscard]] SerialLink& link() { return m_link; }
    // Commands to the radio on port slot 0, timed by Timer3.
    [[nodiscard]] CommandExchange& exchange() { return m_exchange; }
    // Configuration mode and the image transfer: what Read Radio and Write Radio use.
    [[nodiscard]] ImageTransfer& transfer() { return m_transfer; }

    // Loads the stored settings and applies them to the window: port and baud entries of the
    // PC settings, parity, crystal, system configuration and the extras switch with its layout.
    // Runs at start-up and again whenever the extras switch is changed.
    void applyStoredSettings();

    // Shows the parameter image in the form (after Read Radio and Load File). False when the
    // image held a value the form cannot show; the message has been shown then.
    bool decodeImage();

    // Locate Radio (Button_Find).
    [[nodiscard]] RadioFinder& radioFinder() { return *m_finder; }
    // The marks of the fields that differ from what the form was last filled from.
    [[nodiscard]] PendingChanges& pendingChanges() { return *m_pending; }

    // Save to File and Load File (Command3, Command4).
    [[nodiscard]] ParameterFiles& parameterFiles() { return *m_files; }
    // The About window while it is open.
    [[nodiscard]] AboutWindow* aboutWindow() const;

    // What the window does each time it becomes active. Runs from the activation event;
    // callable directly.
    void activate();

Q_SIGNALS:
    // Emitted at the end of every activation, once Combo2 shows the system configuration and
    // the settings are marked ready: the PC settings panel applies the settings here.
    void activated();
    // Emitted when the window is being closed: port slot 0 is closed and the About window too.
    void unloading();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load(const QString& applicationName);
    // What the window's first appearance need not wait for: the utility's icon and the names
    // of the ports. Runs once, just after the window is first drawn.
    void finishStartUp();
    void setUpHintBoxes();
    // Names the entries of Settings_Port_Box2 after the ports the system knows; once, a
    // moment after the window is first shown, or when the list first drops down.
    void fillPortList();
    // Brings the port directory and the list's names up to date; runs as the list opens.
    void refreshPortList();
    // Unload: a radio command still waiting is abandoned and port slot 0 closed, without
    // leaving configuration mode; the About window closes too.
    void unload();
    void openAbout();

    Ui::MainWindow m_ui;
    AppSettings m_settings;
    ParameterImage m_image;
    ProgramState m_state;
    CommandLock m_commandLock;
    QTimer m_timer3;
    SerialLink m_link;
    CommandExchange m_exchange{m_link, &m_timer3};
    ImageTransfer m_transfer{m_link, m_exchange};
    BaudRateSelector* m_baudRate = nullptr;
    PcSettingsPanel* m_pcSettings = nullptr;
    ParameterFiles* m_files = nullptr;
    RadioFinder* m_finder = nullptr;
    PendingChanges* m_pending = nullptr;
    QPointer<AboutWindow> m_about;
    bool m_portListNamed = false;
    bool m_startUpFinishing = false; // finishStartUp() is due on the event loop's next pass
};
