/*
 * Derives the RF delivery summary in two steps. inputsFrom pulls the role, both option bytes and
 * destination bytes 3 to 5 from the image, giving nothing while any of them is unset. delivery
 * maps those inputs by role to Broadcast, Addressed or Not Configured, or to nothing for an
 * unknown role. caption turns the result into its translated label.
 */
#include "core/rules/delivery_rule.h"

#include <QCoreApplication>

#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"

namespace DeliveryRule {

std::optional<Inputs> inputsFrom(const ParameterImage& image)
{
    using namespace ImageLayout;
    const auto role = image.at(Role);
    const auto flagsA = image.at(OptionsA);
    const auto flagsB = image.at(OptionsB);
    // Starting at DestAddrStart + 3 takes the last three destination bytes; bytes() gives nothing
    // if any is unset.
    const auto dest = image.bytes(DestAddrStart + 3, 3);
    if (!role || !flagsA || !flagsB || !dest)
        return std::nullopt;
    return Inputs{*role,
                  *flagsA,
                  *flagsB,
                  static_cast<quint8>(dest->at(0)),
                  static_cast<quint8>(dest->at(1)),
                  static_cast<quint8>(dest->at(2))};
}

std::optional<Delivery> delivery(const Inputs& in)
{
    const bool broadcast = (in.optionsA & ImageLayout::BroadcastBit) != 0;
    const bool addressed = (in.optionsB & ImageLayout::AddressedBit) != 0;
    // A destination whose last three bytes are all FF names no radio.
    const bool blankDestination = (in.dest3 & in.dest4 & in.dest5) == 0xFF;
    // ANDing the three bytes gives FF only when each of them is FF.
    const Delivery byDestination = blankDestination ? Delivery::NotConfigured : Delivery::Addressed;

    switch (in.role) {
    case 1: // Server
        return broadcast ? Delivery::Broadcast : byDestination;
    case 2: // Client
        // For a Client the addressed bit wins over broadcast and destination; a Server never looks
        // at it.
        if (addressed)
            return Delivery::Addressed;
        return broadcast ? Delivery::Broadcast : byDestination;
    default:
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
    // NotConfigured breaks to this shared return, which also catches any value outside the enum.
    return QCoreApplication::translate("DeliveryRule", "RF Delivery: Not Configured");
}

} // namespace DeliveryRule
