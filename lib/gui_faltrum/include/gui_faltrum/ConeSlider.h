#pragma once

#include "gui_synth/SynthKnobs.h"

namespace Faltrum
{

/** The shared cone slider showing its value as 8.8 fixed point; range and listeners are set by its user. */
class ConeSlider : public ::ConeSlider
{
public:
    ConeSlider();
};

} // namespace Faltrum
