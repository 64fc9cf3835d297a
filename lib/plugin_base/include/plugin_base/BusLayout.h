#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

/** The framework keeps its bus description type for its processors; this names it for the layout code. */
struct BusesPropertiesOf : juce::AudioProcessor
{
    using Type = juce::AudioProcessor::BusesProperties;
    BusesPropertiesOf() = delete;
};

using BusesProperties = BusesPropertiesOf::Type;

/** Where the processor runs: the host type (HostType numbering), whether the host is the AudioUnit
    validator, and the plug-in wrapper in use. */
struct HostContext
{
    int hostType = 0;
    bool isAuval = false;
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined;
};

/** One output bus's place among the instrument's channels. */
struct BusChannel
{
    int firstDeviceChannel = 0;
    bool stereo = false;
};

using BusChannelMap = std::vector<BusChannel>;

struct DeviceChannel
{
    int channel = -1; // -1 for a bus that does not exist
    bool stereo = false;
};

/** The instrument's output buses and the host's sidechain inputs as the host sees them, the host
    dependent layout rules and the map from bus channels to the instrument's channels. */
class BusLayout
{
public:
    static constexpr int maxSidechainBuses = 4;

    /** busNames: the output buses in order; stereoBuses: indices of the buses that carry two
        instrument channels; deviceSidechains: the stereo inputs the instrument takes (at most
        maxSidechainBuses). */
    BusLayout (const juce::StringArray& busNames, const std::set<int>& stereoBuses, const HostContext& host,
               int deviceSidechains = maxSidechainBuses);

    static int numSidechainBuses (const HostContext& host, int deviceSidechains = maxSidechainBuses) noexcept;
    static BusesProperties makeBusesProperties (const juce::StringArray& busNames, const std::set<int>& stereoBuses,
                                                const HostContext& host, int deviceSidechains = maxSidechainBuses);
    static BusChannelMap makeBusChannelMap (int numBuses, const std::set<int>& stereoBuses);
    static juce::AudioChannelSet expectedLayout (int busIndex, const BusChannelMap& map, int hostType);
    static bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts, const BusChannelMap& map,
                                        const HostContext& host);
    static DeviceChannel getDeviceChannel (const BusChannelMap& map, int busIndex, int channelInBus) noexcept;

    const BusesProperties& getBusesProperties() const noexcept { return properties; }
    const BusChannelMap& getBusChannelMap() const noexcept { return channelMap; }
    const juce::StringArray& getBusNames() const noexcept { return names; }
    const HostContext& getHost() const noexcept { return host; }
    int getNumOutputBuses() const noexcept { return (int) channelMap.size(); }

    juce::AudioChannelSet expectedLayout (int busIndex) const { return expectedLayout (busIndex, channelMap, host.hostType); }
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const
    {
        return isBusesLayoutSupported (layouts, channelMap, host);
    }
    DeviceChannel getDeviceChannel (int busIndex, int channelInBus) const noexcept
    {
        return getDeviceChannel (channelMap, busIndex, channelInBus);
    }

    /** Whether bus i is played through the standalone editor's output (bus 0 initially). Any thread. */
    bool isMonitored (int busIndex) const noexcept;
    void setMonitored (int busIndex, bool monitored) noexcept;

private:
    juce::StringArray names;
    HostContext host;
    BusesProperties properties;
    BusChannelMap channelMap;
    std::unique_ptr<std::atomic<uint8_t>[]> monitoredBuses;
};
