#include "gui/window/app_icon.h"

#include <initializer_list>

// Q_INIT_RESOURCE must be used outside any namespace; a static library's resources are
// registered only when something asks for them.
static void initIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(app_icon);
        return true;
    }();
    Q_UNUSED(registered);
}

QString AppIcon::desktopId()
{
    return QStringLiteral(QDM_APP_ID);
}

QIcon AppIcon::icon()
{
    initIconResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}
