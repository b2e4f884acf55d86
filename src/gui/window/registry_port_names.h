#pragma once

#include <QStringList>

#include <optional>

// Windows only: the descriptive names ("FriendlyName") of the devices the registry knows, as
// the port list takes them. The walk itself is RegistryWalk (win32/registry_walk.h), which
// needs no Qt; this converts its wide strings at the edge. Nothing when the service list
// itself cannot be opened. ntFamily picks the registry layout of that family.
class RegistryPortNames
{
public:
    [[nodiscard]] static std::optional<QStringList> read(bool ntFamily);
};
