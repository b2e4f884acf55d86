#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/rules/delivery_rule.h"
#include "core/image/form_values.h"

// Everything the window shows of an image once it has been decoded: the form's fields as
// their texts and boxes, and the three information captions. The command-line tool shows,
// compares and edits these.
struct DecodedImage
{
    // The fields as the window fills them. The interface time-out is the image's own byte; the
    // window shows the same unless the byte is below the minimum for the rate, which it then
    // shows instead. The MAC entry boxes are hidden.
    FormValues form;

    // The role byte as it stands. form.roleIndex follows it only when the Client/Server list
    // has an entry for it (0, 1 or 2); any other byte makes the image one the window cannot
    // show ("Some variables in the radio have invalid values.").
    quint8 role = 0;
    bool roleValid = true;

    // The interface rate list's entry for the divisor: a standard entry, or nothing for the
    // one extra entry; form.rateText holds its text either way.
    std::optional<int> rateIndex;

    QString firmware; // the eight characters of the firmware version
    QByteArray mac;   // the six MAC-address bytes
    // How the radio delivers over the air; nothing when it has no role.
    std::optional<DeliveryRule::Delivery> delivery;
};
