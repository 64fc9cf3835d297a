// Feeds outside bytes to the chunk reader and the plug-in state's restore, twice per input: as they
// are, and as damage laid over a well-formed chunk (the input's first two bytes cut the chunk short,
// the rest are XORed onto it), so that deep, almost valid structures are reached without a corpus.
#include "plugin_base/State/PluginState.h"
#include "plugin_base/State/ValueTreeChunk.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const juce::MemoryBlock& wellFormedChunk()
{
    static const juce::MemoryBlock chunk = []
    {
        PluginState state;
        state.setSelectedDeviceName ("KORRIM 1A2B");
        state.setInt ("SyncMode", 3);
        state.setString ("TotalRecallData", "3.gI1X");
        juce::MemoryBlock block;
        state.writeChunk (block);
        return block;
    }();
    return chunk;
}

void feed (const void* data, size_t size)
{
    juce::String error;
    const auto tree = ValueTreeChunk::read (data, size, error);
    if (tree.isValid())
        (void) tree.toXmlString();

    PluginState state;
    const auto before = state.copyState().toXmlString();
    if (!state.restoreFromChunk (data, size))
        if (state.copyState().toXmlString() != before)
            __builtin_trap(); // a refused chunk must leave the state as it was
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;

    feed (data, size);

    const auto& chunk = wellFormedChunk();
    std::vector<uint8_t> damaged (static_cast<const uint8_t*> (chunk.getData()),
                                  static_cast<const uint8_t*> (chunk.getData()) + chunk.getSize());
    if (size >= 2)
    {
        const size_t cut = (size_t (data[0]) << 8 | data[1]) % (damaged.size() + 1);
        if (cut > 0 && cut < damaged.size())
            damaged.resize (cut);
        for (size_t i = 2; i < size && !damaged.empty(); ++i)
            damaged[(i * 7919) % damaged.size()] ^= data[i];
    }
    feed (damaged.data(), damaged.size());
    return 0;
}
