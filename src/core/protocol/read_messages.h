#pragma once

#include <QCoreApplication>
#include <QString>

// What Read Radio tells the user, in the window and in the command-line tool alike.
namespace ReadMessages {

[[nodiscard]] inline QString failed()
{
    return QCoreApplication::translate("ReadMessages",
                                       "Unable to read QDM.  Please cycle power and try again.");
}

[[nodiscard]] inline QString succeeded()
{
    return QCoreApplication::translate("ReadMessages", "Read successful.");
}

} // namespace ReadMessages
