/*
 * Shows the Help box. With no manual found it only says where the manual can be read. Otherwise it
 * offers to open the file through the given opener, and reports when the opener fails.
 */
#include "gui/window/help_message.h"

#include <QDesktopServices>
#include <QDir>

#include "gui/window/manual_location.h"
#include "gui/window/messages.h"

void HelpMessage::show(QWidget* parent)
{
    // The real entry point: the installed manual's path and the desktop's URL handler.
    show(parent, ManualLocation::findForThisProgram(),
         [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void HelpMessage::show(QWidget* parent, const QString& manualPath, const Opener& open)
{
    const QString text = tr("See your instruction manual.");
    if (manualPath.isEmpty()) {
        Messages::offer(
            parent, text,
            tr("The manual is not installed on this computer.  It is %1 in the "
               "program's source, and online at %2.")
                .arg(ManualLocation::sourcePath(), ManualLocation::onlineAddress().toString()),
            QString());
        return;
    }
    // Native separators for display only; the URL below is built from the path as given.
    const QString shown = QDir::toNativeSeparators(manualPath);
    // A declined offer ends here with nothing opened.
    if (!Messages::offer(parent, text, tr("The manual is %1.").arg(shown), tr("&Open Manual")))
        return;
    // No browser, or none that would take the file: the user can still open it by hand.
    if (!open(QUrl::fromLocalFile(manualPath)))
        Messages::show(parent,
                       tr("The manual could not be opened in a browser.  It is %1.").arg(shown));
}
