#pragma once

#include <QIcon>
#include <QString>

// The utility's own icon, drawn for it (data/icons), in every size the desktop uses, and the
// name under which its desktop entry, icon and AppStream file are installed.
namespace AppIcon {

// The desktop entry's name without ".desktop"; also the name of the installed icon.
[[nodiscard]] QString desktopId();

// The icon from the program's resources: it serves also when the program is not installed.
[[nodiscard]] QIcon icon();

} // namespace AppIcon
