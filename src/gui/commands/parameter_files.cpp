/*
 * Carries out the save and load commands on the program's parameter image. Each command takes the
 * command lock, asks a picker for a path, and reports a failure through a message box via fail.
 * Save checks the image, composes a copy, serialises it with EeFormat and writes it, then emits
 * saved. Load reads and checks the whole file and maps each EeFormat problem to its own message.
 * Only then does it apply the bytes and call m_decode. m_remembered carries the last offered or
 * chosen name from one command to the next.
 */
#include "gui/commands/parameter_files.h"

#include <QDir>
#include <QFileDialog>

#include "core/image/parameter_image.h"
#include "gui/commands/command_lock.h"
#include "core/files/ee_format.h"
#include "gui/window/messages.h"

namespace {

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The system's reason as a clause of our own sentence.
QString reason(QString text)
{
    // Strips every trailing full stop so the system's text fits inside a sentence that ends with
    // our own. For example, "Permission denied." becomes "Permission denied". Empty text, or text
    // made only of dots, becomes "unknown error".
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

std::optional<QString> runDialog(QFileDialog& dialog, const QString& offered)
{
    dialog.setNameFilter(ParameterFiles::tr("QDM E² Format (*.ee)"));
    // The dialog adds this suffix when the user types a name without one.
    dialog.setDefaultSuffix(QLatin1String(EeFormat::Suffix));
    if (!offered.isEmpty())
        dialog.selectFile(offered);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selected file is treated like a cancel.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

} // namespace

ParameterFiles::ParameterFiles(ParameterImage& image, CommandLock& lock,
                               std::function<void()> decode, Compose compose, QWidget* window)
    : QObject(window), m_image(image), m_lock(lock), m_decode(std::move(decode)),
      m_compose(std::move(compose)), m_window(window),
      m_pickSave([window](const QString& offered) { return askSaveName(window, offered); }),
      m_pickOpen([window](const QString& offered) { return askOpenName(window, offered); })
{
}

void ParameterFiles::setPickers(Picker save, Picker open)
{
    // An empty std::function would throw when called, so each picker passed in empty is replaced
    // by a fresh dialog lambda over the window.
    QWidget* window = m_window;
    m_pickSave =
        save ? std::move(save)
             : Picker([window](const QString& offered) { return askSaveName(window, offered); });
    m_pickOpen =
        open ? std::move(open)
             : Picker([window](const QString& offered) { return askOpenName(window, offered); });
}

std::optional<QString> ParameterFiles::askSaveName(QWidget* parent, const QString& offered)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwrite confirmation stays on, so choosing an existing file asks first.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    return runDialog(dialog, offered);
}

std::optional<QString> ParameterFiles::askOpenName(QWidget* parent, const QString& offered)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog, offered);
}

ParameterFiles::Outcome ParameterFiles::fail(const QString& text)
{
    Messages::show(m_window, text);
    return Outcome::Failed;
}

ParameterFiles::Outcome ParameterFiles::save()
{
    // Entry 0 tells whether an image was ever read, loaded or defaulted.
    if (!m_image.isSet(0))
        return Outcome::NothingToSave;
    // This is taken only after the NothingToSave check. It lasts to the end of the function, so
    // the lock stays held while the dialog and every message are up.
    const CommandLock::Hold hold(m_lock);
    if (!hold.held())
        return Outcome::Busy;

    // A read that stopped part-way leaves entries unset; such an image is not a configuration
    // anybody could load again, so say so before asking for a name.
    if (!m_image.isComplete())
        return fail(tr("The parameter image is incomplete, so it cannot be saved.  "
                       "Read the radio again, load a file or show the defaults."));
    // A form that could not be written to a radio is not saved either, and the user hears why
    // before choosing a name.
    ParameterImage composed = m_image;
    if (m_compose) {
        if (const auto refusal = m_compose(composed))
            return fail(*refusal);
    }
    const auto text = EeFormat::serialise(composed);
    const auto suggested = EeFormat::suggestedName(composed);
    // Either call can still give nothing; the user then gets the same incomplete-image message.
    if (!text || !suggested)
        return fail(tr("The parameter image is incomplete, so it cannot be saved.  "
                       "Read the radio again, load a file or show the defaults."));

    // The suggestion is remembered before the dialog opens, so a cancelled save still leaves it
    // for the next load to offer.
    m_remembered = *suggested;
    const auto path = m_pickSave(*suggested);
    if (!path)
        return Outcome::Cancelled;
    m_remembered = *path;

    // A failure leaves any earlier file of that name as it was.
    QString why;
    if (!EeFormat::writeFile(*path, *text, &why))
        return fail(tr("Could not save %1: %2.  Any earlier file of that name is unchanged.")
                        .arg(shownPath(*path), reason(why)));

    Q_EMIT saved(composed);
    Messages::show(m_window, tr("File successfully created."));
    return Outcome::Done;
}

ParameterFiles::Outcome ParameterFiles::load()
{
    const CommandLock::Hold hold(m_lock);
    if (!hold.held())
        return Outcome::Busy;

    const auto path = m_pickOpen(m_remembered);
    if (!path)
        return Outcome::Cancelled;
    m_remembered = *path;

    const QString name = shownPath(*path);
    const EeFormat::Parsed parsed = EeFormat::readFile(*path);
    const QString line = QString::number(parsed.line);
    // Every problem case returns through fail before apply, so m_image changes only for a file
    // read with Problem::None.
    switch (parsed.problem) {
    case EeFormat::Problem::None:
        break;
    case EeFormat::Problem::OpenFailed:
        return fail(
            tr("Could not open %1: %2.  Nothing was loaded.").arg(name, reason(parsed.reason)));
    case EeFormat::Problem::ReadFailed:
        return fail(
            tr("Could not read %1: %2.  Nothing was loaded.").arg(name, reason(parsed.reason)));
    case EeFormat::Problem::TooFewLines:
        return fail(tr("%1 ends before line %2, but a parameter file has %3 lines.  "
                       "Nothing was loaded.")
                        .arg(name, line, QString::number(EeFormat::LineCount)));
    case EeFormat::Problem::NotHexadecimal:
        // The multi-argument arg fills %1 with name and %2 with line, whatever order they appear
        // in the text.
        return fail(
            tr("Line %2 of %1 is not a hexadecimal number.  Nothing was loaded.").arg(name, line));
    case EeFormat::Problem::AboveFF:
        return fail(tr("Line %2 of %1 holds %3, which is above FF (255).  Nothing was loaded.")
                        .arg(name, line, QString::fromLatin1(parsed.lineText).toUpper()));
    case EeFormat::Problem::LineTooLong:
        return fail(tr("Line %2 of %1 is too long to be a parameter line.  Nothing was loaded.")
                        .arg(name, line));
    }

    // m_decode runs after apply so the form shows the new image. With no decode set, the image
    // changes but the form keeps its old values.
    EeFormat::apply(parsed.bytes, m_image);
    if (m_decode)
        m_decode();
    Messages::show(m_window, tr("File successfully loaded."));
    return Outcome::Done;
}
