#pragma once

#include <QCommandLineOption>
#include <QCoreApplication>

#include <optional>

class QCommandLineParser;

// --multipoint yes|no: the system configuration the window's PC settings choose
// (Point-to-Multipoint or Point-to-Point). It decides whether a server outside ZN mode
// broadcasts. Without the option the user's stored Multi_Build counts, as in the window.
class MultipointOption
{
    Q_DECLARE_TR_FUNCTIONS(MultipointOption)

public:
    [[nodiscard]] static QCommandLineOption option();
    // The choice; `stored` when the option is not given. Nothing, and `error`, for a value
    // other than yes or no.
    [[nodiscard]] static std::optional<bool> read(const QCommandLineParser& parser, bool stored,
                                                  QString* error);
};
