#include "cli/radio_identity.h"

#include "core/image/form_values.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"

bool RadioIdentity::identifiesRadio(const QString& name)
{
    return name == QLatin1String("node_number") || name == QLatin1String("mac_address");
}

void RadioIdentity::keepOwn(FormValues& values, const ParameterImage& radio,
                            const QStringList& ownNames)
{
    // With ZN mode on the encoder writes the node number into the last MAC byte; the radio's
    // own byte there is its node number.
    if (!ownNames.contains(QLatin1String("node_number")))
        values.nodeNumber = QString::number(radio.value(ImageLayout::NodeNumber));
    // MAC bytes come from no shared source at all.
    for (FormValues::MacEntry& entry : values.mac)
        entry.shown = false;
}
