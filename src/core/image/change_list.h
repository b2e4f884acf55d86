#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class ParameterImage;

// What writing one image over another changes, parameter by parameter, under the window's
// captions and with the values as qdm-cli shows them: Write Radio's confirmation lists it, and
// qdm-cli prints it before it writes.
//
// Every byte that changes is accounted for. A change no parameter shows (the reserved byte,
// the interface bit time, a mode byte rewritten from E2 to FF, a delivery bit whose caption
// stays the same) gets a line of its own with the address and the two bytes, so that the
// list never hides what the radio is about to receive.
class ChangeList
{
    Q_DECLARE_TR_FUNCTIONS(ChangeList)

public:
    struct Change
    {
        QString caption; // the field's caption without "&" and ":", e.g. "Channel Number"
        QString before;
        QString after;

        // "Channel Number: 20 → 33"
        [[nodiscard]] QString line() const;
        friend bool operator==(const Change&, const Change&) = default;
    };

    // The parameters of `after` that differ from `before`, in the catalogue's order, then
    // the other bytes by address. Both images must be complete; an incomplete one
    // gives nothing.
    [[nodiscard]] static QList<Change> between(const ParameterImage& before,
                                               const ParameterImage& after, int xtal);

    // One line per change; a sentence saying so when nothing changes.
    [[nodiscard]] static QString text(const QList<Change>& changes);
};
