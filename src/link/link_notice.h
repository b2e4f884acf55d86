#pragma once

#include <QList>
#include <QString>

// A message the link has for the user, collected while an operation talks to the radio and
// shown by the caller once the operation has ended (a modal box is never opened from inside
// the serial I/O). `text` is the message itself, already translated; `details` carries the
// system's reason, for the box's detailed text.
struct LinkNotice
{
    enum class Kind
    {
        OpenFailed,  // "Unable to open port.  Check to see that no other programs are using the
                     // port."
        PortNotOpen, // "Port not open.  Check the PC Settings page."
        CloseFailed, // "Unable to close port."
    };

    Kind kind;
    QString text;
    QString details;

    friend bool operator==(const LinkNotice&, const LinkNotice&) = default;
};

using LinkNotices = QList<LinkNotice>;
