#pragma once

#include <QString>
#include <QUrl>

// Where the user's manual is. An installation keeps it in its documentation folder, found from
// the program's own folder: <prefix>/bin gives <prefix>/share/doc/qdm-data-utility, so the
// Debian package under /usr, an install under /usr/local and one in a home folder each find
// their own copy. Where it is not installed (a program run from its build tree), the source
// tree and the maker's web site have it.
class ManualLocation
{
public:
    // The manual an installation would hold for a program in programDir, present or not.
    [[nodiscard]] static QString installedPath(const QString& programDir);
    // installedPath() when that file is there; empty otherwise.
    [[nodiscard]] static QString find(const QString& programDir);
    // The same for the running program.
    [[nodiscard]] static QString findForThisProgram();

    // The manual's source file, relative to the top of the program's source tree.
    [[nodiscard]] static QString sourcePath();
    // The manual on the maker's web site.
    [[nodiscard]] static QUrl onlineAddress();
};
