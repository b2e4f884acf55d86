#pragma once

#include "core/settings/app_settings.h"

class FormControls;
class ParameterImage;

// Show Defaults: the factory configuration in the form, to start from and write to a radio.
// The radio is not asked; the image only counts as obtained from then on (every entry 255),
// so that Write Radio and Save to File go ahead. The window runs it only while no radio or
// file command holds the image.
namespace FactoryDefaults {

// Sets the fields to the catalogue's defaults in a fixed order: the encryption box and the
// interface baud-rate list react to being set, and the list's reaction fills the divisor and
// the interface time-out.
void apply(const FormControls& form, ParameterImage& image, const AppSettings::Key& key);

} // namespace FactoryDefaults
