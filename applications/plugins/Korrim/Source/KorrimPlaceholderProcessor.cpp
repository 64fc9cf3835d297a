/*
 * Builds a silent processor with a fixed set of named buses, whose saved state is two parameters,
 * level and mute. The default constructor gets a layout for the current host from makeLayout and
 * hands it to the other constructor, which sets up the buses and keeps a layout to answer the
 * host's later bus queries. Saving writes both parameters into a tagged value tree, and loading
 * accepts only a tree with that tag.
 */
#include "KorrimPlaceholderProcessor.h"

#include "HostType.h"

namespace
{
// Written on saving and checked on loading: with another text here, chunks saved earlier would be
// ignored.
const char* const stateTag = "KorrimPlaceholder";
}

juce::StringArray KorrimPlaceholderProcessor::busNames()
{
    return { "Main", "BD 1", "SD 2", "RS/CP 3/4", "BT 5", "LT 6", "MT/HT 7/8", "CH/OH 9/10", "CY/CB 11/12", "Input" };
}

BusLayout KorrimPlaceholderProcessor::makeLayout()
{
    HostContext host;
    host.hostType = HostType::current();
    host.isAuval = HostType::isHostAuval();
    host.wrapper = juce::PluginHostType::getPluginLoadedAs();
    return BusLayout (busNames(), { 0, 9 }, host);
}

KorrimPlaceholderProcessor::KorrimPlaceholderProcessor() : KorrimPlaceholderProcessor (makeLayout()) {}

// The base class is built before the layout member, so the buses have to come from the argument.
KorrimPlaceholderProcessor::KorrimPlaceholderProcessor (const BusLayout& l)
    : juce::AudioProcessor (l.getBusesProperties()),
      layout (l.getBusNames(), { 0, 9 }, l.getHost())
{
    addParameter (level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level",
                                                          juce::NormalisableRange<float> (0.0f, 1.0f), 0.8f));
    addParameter (mute = new juce::AudioParameterBool (juce::ParameterID { "mute", 1 }, "Mute", false));
}

bool KorrimPlaceholderProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layout.isBusesLayoutSupported (layouts);
}

void KorrimPlaceholderProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // No instrument behind it yet: every output is silent, never the host's input.
    buffer.clear();
    midi.clear();
}

void KorrimPlaceholderProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state (stateTag);
    state.setProperty ("level", level->get(), nullptr);
    state.setProperty ("mute", mute->get(), nullptr);
    // The false makes the stream replace what the block holds instead of appending to it.
    juce::MemoryOutputStream out (destination, false);
    state.writeToStream (out);
}

void KorrimPlaceholderProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A chunk that is not ours leaves the state as it is.
    if (data == nullptr || sizeInBytes <= 0)
        return;
    const auto state = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
    if (! state.hasType (stateTag))
        return;
    // A missing or non-finite level keeps the current one; a stored 1.7 is clamped to 1.0.
    const float newLevel = (float) state.getProperty ("level", level->get());
    *level = juce::jlimit (0.0f, 1.0f, std::isfinite (newLevel) ? newLevel : level->get());
    *mute = (bool) state.getProperty ("mute", mute->get());
}
