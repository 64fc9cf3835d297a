// State chunks and PresetData texts through the state restore, without an instrument.
#include "plugin_base/Ardelon/ArdelonPluginState.h"

#include "ardelon_storage/ArdelonParameterIds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Ardelon::ArdelonPluginState state;
    if (size > 0 && (data[0] & 1) != 0)
    {
        state.setPresetData (juce::String::fromUTF8 ((const char*) data + 1, (int) size - 1));
        state.getTotalRecallData();
    }
    else
    {
        state.restoreFromChunk (data, size);
    }
    juce::MemoryBlock out;
    state.writeChunk (out);
    return 0;
}
