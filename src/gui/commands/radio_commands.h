#pragma once

#include <QCoreApplication>
#include <QObject>

#include "link/image_transfer.h"

class MainWindow;
class RadioProgress;

// Read Radio and Write Radio: the two commands that move the configuration between the radio
// and the window.
//
// Each runs inside its button's click. The transfer waits for the radio in a local event loop,
// so the window stays responsive; meanwhile the command holds the window's command lock, the
// other radio and file commands are refused and their buttons disabled, and the status bar
// shows how far the command has come under a busy cursor.
//
// Messages come after the link has finished talking: first whatever the link has to say about
// the port, in order, then the command's own outcome.
class RadioCommands : public QObject
{
    Q_OBJECT

public:
    explicit RadioCommands(MainWindow& window);
    ~RadioCommands() override;

    // Reads the radio's whole image and shows it in the form.
    void readRadio();
    // Confirms, then in one stay in configuration mode: re-reads the radio, lays the form over
    // its image, writes it, reads it back to compare, reports, and leaves configuration mode.
    void writeRadio();

private:
    void onProgress(ImageTransfer::Step step, int block);
    void enableCommands(bool enabled);
    // The link's messages about the port, then nothing else.
    void showNotices(const LinkNotices& notices);
    [[nodiscard]] bool confirmWrite();
    // The part of Write Radio that runs in configuration mode; returns the outcome message,
    // or nothing when the window was closed under it. `wire` gets what went wrong on the wire.
    [[nodiscard]] std::optional<QString> writeInConfigurationMode(LinkNotices& notices,
                                                                 QString& wire);

    MainWindow& m_window;
    RadioProgress* m_progress;
};
