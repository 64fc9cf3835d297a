#pragma once

#include "plugin_base/State/SynthPluginState.h"

namespace Korrim
{
/** The drum machine's converters of legacy whole-project images, by version (0 to 6), for the plug-in
    state: `SynthPluginState state (Korrim::makeLegacyImageConverters());`. Each reads only as many
    bytes of its source as its version's image holds, which is never more than the state's
    legacyImageSize, and writes as many into the destination. */
SynthPluginState::LegacyImageConverters makeLegacyImageConverters();
} // namespace Korrim
