#pragma once

#include <QStringList>

#include <optional>

// Windows only: the descriptive names ("FriendlyName") of the devices the registry knows,
// found by walking every service's device list. Only names carrying "(COM<n>)" matter to the
// port list, but all are returned. Nothing when the service list itself cannot be opened.
//
// ntFamily picks the layout: the NT family keeps its services under the local-machine hive,
// the older family its device nodes under the dynamic-data hive.
class RegistryPortNames
{
public:
    [[nodiscard]] static std::optional<QStringList> read(bool ntFamily);
};
