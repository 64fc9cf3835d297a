/*
 * Builds an effects processor on a remote client whose connections are freshly made here, and
 * feeds constant samples to a subscriber. The state is upgraded first, then handed to the test's
 * prepare function, and the processor is constructed on the result, so a panel opened later finds
 * the prepared values already in place.
 */
#include "ScopeTestSupport.h"

#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/SharedMemoryConnection.h"

#include "support/TestUtil.h"

namespace scopetest
{
IdleProcessor::IdleProcessor (bool stereo, const std::function<void (Ardelon::ArdelonPluginState&)>& prepare)
{
    {
        const juce::ScopedLock sl (state->getLock());
        state->upgradeTree();
    }
    // The default argument is an empty std::function, which tests false; calling it would throw
    // std::bad_function_call.
    if (prepare)
        prepare (*state);
    RemoteIpcMessageConnection::Timing timing;
    timing.port = tltest::findFreePortBlock (1);
    auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
    RemoteDeviceClient::Options options;
    options.supportedProtocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
    auto client = std::make_unique<RemoteDeviceClient> (
        Ardelon::ArdelonAudioProcessor::productIds(), preferences, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages, options);
    processor = std::make_unique<Ardelon::ArdelonAudioProcessor> (
        state, preferences, std::move (client), HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
    if (!stereo)
    {
        auto layout = processor->getBusesLayout();
        // The input buses are stereo or off: an input without its sidechain is the one-channel case.
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
        processor->setBusesLayout (layout);
    }
}

// The processor goes before the state and the preferences it was built on, matching the reverse
// order of the members.
IdleProcessor::~IdleProcessor() { processor.reset(); }

void feed (Ardelon::SampleSubscriber& s, float value, int count)
{
    // count must not be negative, because the cast would turn it into a huge size.
    const std::vector<float> block ((size_t) count, value);
    s.receiveSamples (block.data(), count);
}
} // namespace scopetest
