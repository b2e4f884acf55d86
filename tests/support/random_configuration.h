#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include "core/image/form_values.h"
#include "core/image/parameter_image.h"

// Configurations the program itself could have written, drawn from a seeded generator so that
// a failing one can be drawn again: values every box of the form accepts, an interface rate the
// crystal reaches (a listed one, or a radio's own divisor that gives an unlisted rate), ZN mode
// on and off, encoded over a base image of random bytes.
//
// Round-trip tests draw many of them, one seed each, and name the seed when one fails.
class RandomConfiguration
{
public:
    explicit RandomConfiguration(quint32 seed);

    // Crystals of real radios: at the lowest, 115200 bit/s is out of reach.
    [[nodiscard]] static const QList<int>& crystals();

    // The seed of the first configuration of a run: QDM_ROUND_TRIP_SEED when set, so that a
    // failure can be replayed, else a fixed one.
    [[nodiscard]] static quint32 firstSeed();
    // How many configurations a property takes: QDM_ROUND_TRIP_COUNT when set, else `usual`.
    [[nodiscard]] static int count(int usual);

    [[nodiscard]] int crystal() const { return m_xtal; }
    [[nodiscard]] bool multiBuild() const { return m_form.multiBuild; }
    // The form's values, as the window's boxes would hold them.
    [[nodiscard]] const FormValues& form() const { return m_form; }
    // The random bytes the form was encoded over.
    [[nodiscard]] const ParameterImage& base() const { return m_base; }
    // The form encoded over the base.
    [[nodiscard]] const ParameterImage& image() const { return m_image; }

    // One line for a failure message: the seed and what the configuration holds.
    [[nodiscard]] QString describe() const;

private:
    [[nodiscard]] QString decimalIn(int minimum, int maximum);
    [[nodiscard]] QString hexByte();
    void drawRate();

    quint32 m_seed;
    QRandomGenerator m_random;
    int m_xtal = 0;
    FormValues m_form;
    ParameterImage m_base;
    ParameterImage m_image;
};
