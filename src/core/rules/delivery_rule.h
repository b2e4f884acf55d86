#pragma once

#include <QString>

#include <optional>

class ParameterImage;

// How the radio delivers what it sends over the air, summarised from its role, the broadcast
// bit (flags A, address 69), the addressed bit (flags B, address 86) and the last three
// destination-address bytes (115..117).
namespace DeliveryRule {

enum class Delivery
{
    Broadcast,
    Addressed,
    NotConfigured
};

struct Inputs
{
    int role = 0; // 1 Server, 2 Client; anything else has no delivery to show
    quint8 optionsA = 0;
    quint8 optionsB = 0;
    quint8 dest3 = 0; // destination-address bytes 115, 116, 117
    quint8 dest4 = 0;
    quint8 dest5 = 0;
};

// The inputs as the image holds them; nothing while one of those entries is unset.
[[nodiscard]] std::optional<Inputs> inputsFrom(const ParameterImage& image);

// Nothing when the radio has no role: the caption then stays as it was.
[[nodiscard]] std::optional<Delivery> delivery(const Inputs& in);

// "RF Delivery: Broadcast", "RF Delivery: Addressed" or "RF Delivery: Not Configured".
[[nodiscard]] QString caption(Delivery delivery);

} // namespace DeliveryRule
