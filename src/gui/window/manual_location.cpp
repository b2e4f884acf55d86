#include "gui/window/manual_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The build passes the path of the installed manual relative to the installed program, and
// the web address; these defaults are the usual layout.
#ifndef QDM_MANUAL_FROM_BINDIR
#define QDM_MANUAL_FROM_BINDIR "../share/doc/qdm-data-utility/manual.html"
#endif
#ifndef QDM_MANUAL_URL
#define QDM_MANUAL_URL "https://www.example.com/qdm-data-utility/manual.html"
#endif

QString ManualLocation::installedPath(const QString& programDir)
{
    return QDir::cleanPath(programDir + QLatin1Char('/') + QStringLiteral(QDM_MANUAL_FROM_BINDIR));
}

QString ManualLocation::find(const QString& programDir)
{
    const QString path = installedPath(programDir);
    return QFileInfo(path).isFile() ? path : QString();
}

QString ManualLocation::findForThisProgram()
{
    return find(QCoreApplication::applicationDirPath());
}

QString ManualLocation::sourcePath()
{
    return QStringLiteral("docs/manual.md");
}

QUrl ManualLocation::onlineAddress()
{
    return QUrl(QStringLiteral(QDM_MANUAL_URL));
}
