#pragma once

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <optional>

#include "core/files/backup_store.h"
#include "gui/commands/command_lock.h"
#include "link/image_transfer.h"

class FormControls;
struct FormValues;
class ParameterImage;
class QStatusBar;
class QWidget;
class RadioProgress;
class SerialLink;
struct ProgramState;

// Read Radio and Write Radio: the two commands that move the configuration between the radio
// and the window.
//
// Each runs inside its button's click. The transfer waits for the radio in a local event loop,
// so the window stays responsive; meanwhile the command holds the window's command lock, the
// other radio and file commands are refused, and the status bar shows how far the command has
// come under a busy cursor.
//
// Messages come after the link has finished talking: first whatever the link has to say about
// the port, in order, then the command's own outcome.
class RadioCommands : public QObject
{
    Q_OBJECT

public:
    // What the commands work on, and nothing more of the window.
    struct Parts
    {
        ParameterImage& image; // the program's parameter image
        const ProgramState& state;
        CommandLock& lock;
        SerialLink& link;
        ImageTransfer& transfer;
        const FormControls& form; // the form's controls by parameter
        QStatusBar& statusBar;    // where the progress shows
        QWidget* messageParent;   // parents the messages
        // Shows the image in the form (false when it held a value the form cannot show;
        // the message has been shown then).
        std::function<bool()> showImage;
        // The radio now holds this image: the form is compared with it from now on.
        std::function<void(const ParameterImage&)> radioHolds;
    };

    RadioCommands(Parts parts, QObject* parent);
    ~RadioCommands() override;

    // Reads the radio's whole image and shows it in the form.
    void readRadio();
    // In one stay in configuration mode: re-reads the radio, lays the form over its image,
    // asks the user with the list of what will change, keeps the radio's image in the backup
    // folder, writes, reads back to compare, reports, and leaves configuration mode.
    void writeRadio();

private:
    void onProgress(ImageTransfer::Step step, int block);
    // The link's messages about the port, then nothing else.
    void showNotices(const LinkNotices& notices);
    // Asks whether to write the form's `values`; `changes` goes into the box's details.
    [[nodiscard]] bool confirmWrite(const FormValues& values, const QString& changes);
    // Leaves configuration mode and ends the command, then tells what the link had to say.
    void leave(std::optional<CommandLock::Hold>& hold);

    Parts m_parts;
    RadioProgress* m_progress;
    BackupStore m_backups;
};
