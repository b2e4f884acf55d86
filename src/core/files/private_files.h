#pragma once

#include <QString>

class QFile;

// Files the program names and keeps for itself that hold a radio's encryption key (the
// backups of the radio's image, the settings store with Default_Key) are for the user alone:
// folders 0700 and files 0600, given that mode as they are created, so that no other user of
// the computer can open them even for a moment. The user's umask can only narrow it.
//
// On Windows the files lie in the user's profile, whose folders only the user (and the
// system's administrators) can open; they take the access of the folder they are created in.
namespace PrivateFiles {

// Creates the folder, and each missing folder above it, for the user alone. True when the
// folder is there, whoever made it (another thread may have, at the same moment).
[[nodiscard]] bool makeFolder(const QString& path);

enum class Access
{
    Private,     // the user's alone already
    MadePrivate, // others could open it; now they cannot
    Open,        // others can open it, and that could not be changed (see reason)
};

// Takes away what others may do with an existing file or folder. Of threads that call it at
// once for the same path, one alone finds it open: the user is told once.
[[nodiscard]] Access makePrivate(const QString& path, QString* reason = nullptr);

// Creates `file` (its name already set) for writing, for the user alone. False when the name
// is taken, also by another thread or process at the same moment, or the file cannot be made.
[[nodiscard]] bool createNew(QFile& file);

} // namespace PrivateFiles
