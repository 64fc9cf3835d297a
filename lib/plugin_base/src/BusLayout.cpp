#include "plugin_base/BusLayout.h"

#include "plugin_base/HostType.h"

#include <algorithm>

BusLayout::BusLayout (const juce::StringArray& busNames, const std::set<int>& stereoBuses, const HostContext& h, int deviceSidechains)
    : names (busNames),
      host (h),
      properties (makeBusesProperties (busNames, stereoBuses, h, deviceSidechains)),
      channelMap (makeBusChannelMap (busNames.size(), stereoBuses)),
      monitoredBuses (new std::atomic<uint8_t>[(size_t) std::max (1, busNames.size())])
{
    for (int i = 0; i < std::max (1, busNames.size()); ++i)
        monitoredBuses[(size_t) i].store (i == 0 ? 1 : 0);
}

int BusLayout::numSidechainBuses (const HostContext& h, int deviceSidechains) noexcept
{
    const bool au = h.wrapper == juce::AudioProcessor::wrapperType_AudioUnit;
    const bool vst = h.wrapper == juce::AudioProcessor::wrapperType_VST;

    if (h.hostType == HostType::Renoise || (h.hostType == HostType::Reaper && au) || (h.hostType == HostType::StudioOne && vst) ||
        ((h.hostType == HostType::AppleLogic || h.isAuval) && au))
        return 0;

    return std::clamp (deviceSidechains, 0, (int) maxSidechainBuses);
}

BusesProperties BusLayout::makeBusesProperties (const juce::StringArray& busNames, const std::set<int>& stereoBuses, const HostContext& h,
                                                int deviceSidechains)
{
    BusesProperties result;
    const int sidechains = numSidechainBuses (h, deviceSidechains);

    for (int i = 0; i < sidechains; ++i)
        result = result.withInput ("Sidechain " + juce::String (2 * i + 1) + "/" + juce::String (2 * i + 2),
                                   juce::AudioChannelSet::stereo(), true);

    const auto map = makeBusChannelMap (busNames.size(), stereoBuses);

    for (int i = 0; i < busNames.size(); ++i)
        result = result.withOutput (busNames[i], expectedLayout (i, map, h.hostType), true);

    return result;
}

BusChannelMap BusLayout::makeBusChannelMap (int numBuses, const std::set<int>& stereoBuses)
{
    BusChannelMap map;
    int first = 0;

    for (int i = 0; i < numBuses; ++i)
    {
        const bool stereo = stereoBuses.count (i) != 0;
        map.push_back ({ first, stereo });
        first += stereo ? 2 : 1;
    }

    return map;
}

juce::AudioChannelSet BusLayout::expectedLayout (int busIndex, const BusChannelMap& map, int hostType)
{
    if (busIndex < 0 || busIndex >= (int) map.size())
        return juce::AudioChannelSet::disabled();

    if (hostType == HostType::Reason && !map[(size_t) busIndex].stereo)
        return juce::AudioChannelSet::mono();

    return juce::AudioChannelSet::stereo();
}

bool BusLayout::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts, const BusChannelMap& map, const HostContext& h)
{
    for (const auto& in : layouts.inputBuses)
        if (in != juce::AudioChannelSet::stereo() && !in.isDisabled())
            return false;

    const bool monoAllowed = h.hostType == HostType::AppleLogic || h.isAuval;

    for (int i = 0; i < layouts.outputBuses.size(); ++i)
    {
        const auto& out = layouts.outputBuses.getReference (i);

        if (out == expectedLayout (i, map, h.hostType) || out.isDisabled())
            continue;

        if (monoAllowed && out == juce::AudioChannelSet::mono())
            continue;

        return false;
    }

    return true;
}

DeviceChannel BusLayout::getDeviceChannel (const BusChannelMap& map, int busIndex, int channelInBus) noexcept
{
    if (busIndex < 0 || busIndex >= (int) map.size())
        return {};

    const auto& bus = map[(size_t) busIndex];
    return { bus.firstDeviceChannel + channelInBus, bus.stereo };
}

bool BusLayout::isMonitored (int busIndex) const noexcept
{
    if (busIndex < 0 || busIndex >= names.size())
        return false;

    return monitoredBuses[(size_t) busIndex].load() != 0;
}

void BusLayout::setMonitored (int busIndex, bool monitored) noexcept
{
    if (busIndex >= 0 && busIndex < names.size())
        monitoredBuses[(size_t) busIndex].store (monitored ? 1 : 0);
}
