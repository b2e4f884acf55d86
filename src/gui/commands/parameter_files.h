#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/image/parameter_image.h"

class CommandLock;
class QWidget;

// The Save to File and Load File commands: the parameter image to and from ".ee" files.
//
// Save to File keeps what the window shows: the form laid over the image as Write Radio lays
// it over the radio's, the bytes the form does not show taken from the image. The program's
// image itself is left as it was, so that a later write still starts from the radio.
//
// A configuration is never lost or half-replaced: saving writes a new file beside the old one
// and swaps it in only when every byte is on disk, and loading reads and checks the whole file
// before a single image entry changes. Both say why when a file cannot be used.
class ParameterFiles : public QObject
{
    Q_OBJECT

public:
    // Asks for a file, offering the given name; nothing when the user cancels.
    using Picker = std::function<std::optional<QString>(const QString& offeredName)>;
    // Lays the form over a copy of the image before it is saved. A message refuses the save.
    using Compose = std::function<std::optional<QString>(ParameterImage& image)>;

    enum class Outcome
    {
        Done,
        NothingToSave, // no image yet: nothing happens at all
        Busy,          // another command holds the lock
        Cancelled,
        Failed, // the user was told why
    };

    // decode shows the image in the form after a load; compose makes what a save writes (none:
    // the image as it is). The window parents the dialogs and the messages.
    ParameterFiles(ParameterImage& image, CommandLock& lock, std::function<void()> decode,
                   Compose compose, QWidget* window);

    // Replaces the file dialogs, for tests and for a caller that already knows the file. An
    // empty picker keeps its dialog.
    void setPickers(Picker save, Picker open);

    Outcome save();
    Outcome load();

    // The name last chosen or offered in either dialog during this run.
    [[nodiscard]] const QString& rememberedName() const { return m_remembered; }

    [[nodiscard]] static std::optional<QString> askSaveName(QWidget* parent,
                                                            const QString& offered);
    [[nodiscard]] static std::optional<QString> askOpenName(QWidget* parent,
                                                            const QString& offered);

Q_SIGNALS:
    // A file now holds this image.
    void saved(const ParameterImage& image);

private:
    [[nodiscard]] Outcome fail(const QString& text);

    ParameterImage& m_image;
    CommandLock& m_lock;
    std::function<void()> m_decode;
    Compose m_compose;
    QWidget* m_window;
    Picker m_pickSave;
    Picker m_pickOpen;
    QString m_remembered;
};
