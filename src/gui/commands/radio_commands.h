#pragma once

#include <QCoreApplication>
#include <QObject>

#include <optional>

#include "core/files/backup_store.h"
#include "gui/commands/command_lock.h"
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
    // In one stay in configuration mode: re-reads the radio, lays the form over its image,
    // asks the user with the list of what will change, keeps the radio's image in the backup
    // folder, writes, reads back to compare, reports, and leaves configuration mode.
    void writeRadio();

private:
    void onProgress(ImageTransfer::Step step, int block);
    void enableCommands(bool enabled);
    // The link's messages about the port, then nothing else.
    void showNotices(const LinkNotices& notices);
    // Asks whether to write; `changes` goes into the box's details.
    [[nodiscard]] bool confirmWrite(const QString& changes);
    // Leaves configuration mode and ends the command, then tells what the link had to say.
    void leave(std::optional<CommandLock::Hold>& hold);

    MainWindow& m_window;
    RadioProgress* m_progress;
    BackupStore m_backups;
};
