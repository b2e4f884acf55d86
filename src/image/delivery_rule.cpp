/*
 * Picks how the radio delivers its RF data from two option bytes, the radio's role and the last
 * three destination bytes, and turns that choice into a translated caption for display.
 */
#include "image/delivery_rule.h"

#include <QCoreApplication>

#include "image/image_layout.h"

namespace DeliveryRule {

std::optional<Delivery> delivery(const Inputs& in)
{
    const bool broadcast = (in.optionsA & ImageLayout::BroadcastBit) != 0;
    const bool addressed = (in.optionsB & ImageLayout::AddressedBit) != 0;
    // A destination whose last three bytes are all FF names no radio.
    const bool blankDestination = (in.dest3 & in.dest4 & in.dest5) == 0xFF;
    // This is the fallback when no flag decides. For example, FF FF FF gives NotConfigured, while
    // FF FF 01 ANDs to 01 and gives Addressed.
    const Delivery byDestination = blankDestination ? Delivery::NotConfigured : Delivery::Addressed;

    switch (in.role) {
    case 1: // Server
        return broadcast ? Delivery::Broadcast : byDestination;
    case 2: // Client
        // A client's addressed bit outranks its broadcast bit. A server never looks at optionsB.
        if (addressed)
            return Delivery::Addressed;
        return broadcast ? Delivery::Broadcast : byDestination;
    default:
        // Any other role has no rule, so the caller gets no delivery rather than a wrong caption.
        return std::nullopt;
    }
}

QString caption(Delivery delivery)
{
    switch (delivery) {
    case Delivery::Broadcast:
        return QCoreApplication::translate("DeliveryRule", "RF Delivery: Broadcast");
    case Delivery::Addressed:
        return QCoreApplication::translate("DeliveryRule", "RF Delivery: Addressed");
    case Delivery::NotConfigured:
        break;
    }
    // NotConfigured breaks out of the switch to reach this line, and so does any value the switch
    // does not name.
    return QCoreApplication::translate("DeliveryRule", "RF Delivery: Not Configured");
}

} // namespace DeliveryRule
