#pragma once

#include "plugin_base/State/SynthPluginState.h"

namespace Vessik
{
/** The synthesizers' legacy whole-project images for the plug-in state, versions 0 to 21 of their own
    sizes, converted into a 2,056,066-byte buffer: `SynthPluginState state (Vessik::makeLegacyImageProfile());`.
    A longer image converts its version's bytes; a shorter one stays unconverted. */
SynthPluginState::LegacyImageProfile makeLegacyImageProfile();
} // namespace Vessik
