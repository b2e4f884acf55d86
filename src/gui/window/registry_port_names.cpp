/*
 * Converts RegistryWalk's wide-string friendly names for the chosen registry layout into a
 * QStringList in the same order, and passes a failed walk on as nothing.
 */
#include "gui/window/registry_port_names.h"

#include "win32/registry_walk.h"

std::optional<QStringList> RegistryPortNames::read(bool ntFamily)
{
    const auto names = RegistryWalk::friendlyNames(RegistryWalk::systemLayout(ntFamily));
    if (!names)
        return std::nullopt;
    QStringList list;
    list.reserve(static_cast<qsizetype>(names->size()));
    for (const std::wstring& name : *names)
        list.append(QString::fromStdWString(name));
    return list;
}
