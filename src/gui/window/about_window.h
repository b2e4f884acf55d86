#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/settings/hidden_commands.h"

class AppSettings;

namespace Ui {
class AboutWindow;
}

// The About window: the maker's name slides in from above, the contact details from the left
// and the picture grows, one step every 50 ms. While it is open the window that opened it is
// disabled. It also listens for the service words that switch the extra settings.
//
// Positions are kept in twips (1/1440 inch), as the window was designed, and turned into
// pixels at the screen's logical resolution.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int StepMs = 50;

    // settings receives the switches; applySettings loads and applies all stored settings
    // again so that the main window shows the new layout at once.
    AboutWindow(AppSettings& settings, std::function<void()> applySettings, QWidget* owner);
    ~AboutWindow() override;

    // Disables the owner and shows a new About window that deletes itself when closed.
    static AboutWindow* open(AppSettings& settings, std::function<void()> applySettings,
                             QWidget* owner);

    // "1.11", "1.05": the minor version always has at least two digits.
    [[nodiscard]] static QString versionText(int major, int minor);
    // The eight lines of the contact box joined by CR LF, without a line end after the last.
    [[nodiscard]] static QString contactText();

    [[nodiscard]] bool isAnimating() const { return m_timer.isActive(); }

public Q_SLOTS:
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startAnimation();
    void step();
    void place();
    void run(const HiddenCommands::Command& command);
    void releaseOwner();

    std::unique_ptr<Ui::AboutWindow> m_ui;
    AppSettings& m_settings;
    std::function<void()> m_applySettings;
    QPointer<QWidget> m_owner;
    HiddenCommands m_commands;
    // The key press last looked at, and the widget it was last delivered to: Qt hands an
    // ignored key on to the parent widget, and that second delivery must not count again.
    const QEvent* m_lastKey = nullptr;
    QPointer<QWidget> m_lastKeyTarget;
    QTimer m_timer;

    // Animated positions and sizes, in twips.
    int m_labelTop;
    int m_textLeft;
    double m_imageWidth;
    double m_imageHeight;
};
