/*
 * Checks how a BusLayout turns bus names, a set of stereo buses and a host context into plugin
 * buses, accepted layouts and device channels, and how HostType numbers and detects hosts. The
 * BusLayout tests build their objects from the same ten names and the same stereo set, so
 * differences between results come from the host context. The expected layout of each output bus
 * is also the raw material for the layout queries, which change one bus at a time. The channel map
 * is checked against the device's own mono and stereo buses instead, whatever width the host is
 * shown.
 */
#include "plugin_base/BusLayout.h"
#include "plugin_base/HostType.h"

#include <gtest/gtest.h>

namespace
{
using WT = juce::AudioProcessor::WrapperType;

// The drum machine's buses: Main and Input stereo, eight mono track buses between them.
juce::StringArray busNames()
{
    // The position in this list is the bus index used throughout: 0 is Main, 3 is RS/CP 3/4 and 9
    // is Input. Reordering it shifts the expected names, channels and stereo set.
    return { "Main", "BD 1", "SD 2", "RS/CP 3/4", "BT 5", "LT 6", "MT/HT 7/8", "CH/OH 9/10", "CY/CB 11/12", "Input" };
}

const std::set<int> stereoBuses { 0, 9 };

// The arguments come as host, wrapper, auval, but the aggregate takes auval before the wrapper, so
// the order inside the braces matters.
HostContext host (int type, WT wrapper, bool auval = false) { return { type, auval, wrapper }; }
} // namespace

TEST (BusLayout, SidechainInputsPerHostAndWrapper)
{
    struct Case
    {
        HostContext host;
        int sidechains;
    };

    // Host, wrapper and the auval flag decide together: Studio One gets no sidechains as VST but
    // four as AudioUnit, Reaper the reverse, and auval loses them as AudioUnit but keeps them as
    // VST.
    const Case cases[] = {
        { host (HostType::SteinbergCubase10, WT::wrapperType_VST), 4 },
        { host (HostType::Reaper, WT::wrapperType_VST), 4 },
        { host (HostType::UnknownHost, WT::wrapperType_Standalone), 4 },
        { host (HostType::Renoise, WT::wrapperType_VST), 0 },
        { host (HostType::Reaper, WT::wrapperType_AudioUnit), 0 },
        { host (HostType::StudioOne, WT::wrapperType_VST), 0 },
        { host (HostType::StudioOne, WT::wrapperType_AudioUnit), 4 },
        { host (HostType::AppleLogic, WT::wrapperType_AudioUnit), 0 },
        { host (HostType::UnknownHost, WT::wrapperType_AudioUnit, true), 0 },
        { host (HostType::UnknownHost, WT::wrapperType_VST, true), 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.host.hostType << " wrapper " << (int) c.host.wrapper);
        BusLayout layout (busNames(), stereoBuses, c.host);
        const auto& inputs = layout.getBusesProperties().inputLayouts;
        ASSERT_EQ (inputs.size(), c.sidechains);

        for (int i = 0; i < inputs.size(); ++i)
        {
            // The names count channels from 1 in pairs: i = 0 gives "Sidechain 1/2" and i = 3
            // gives "Sidechain 7/8".
            EXPECT_EQ (inputs[i].busName, "Sidechain " + juce::String (2 * i + 1) + "/" + juce::String (2 * i + 2));
            EXPECT_EQ (inputs[i].defaultLayout, juce::AudioChannelSet::stereo());
            EXPECT_TRUE (inputs[i].isActivatedByDefault);
        }
    }
}

TEST (BusLayout, MonoBusesAreStereoExceptInReason)
{
    for (int type : { (int) HostType::Reason, (int) HostType::Reaper })
    {
        BusLayout layout (busNames(), stereoBuses, host (type, WT::wrapperType_VST));
        const auto& outs = layout.getBusesProperties().outputLayouts;
        ASSERT_EQ (outs.size(), 10);
        EXPECT_EQ (outs[3].busName, "RS/CP 3/4");

        for (int i = 0; i < 10; ++i)
        {
            const bool stereo = i == 0 || i == 9;
            // The || binds tighter than the ?:, so mono is expected just for buses 1 to 8 in
            // Reason.
            const auto expected = stereo || type != HostType::Reason ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
            EXPECT_EQ (outs[i].defaultLayout, expected) << i;
            EXPECT_EQ (layout.expectedLayout (i), expected);
        }

        // Ten buses end at index 9; an index past either end yields a disabled set.
        EXPECT_TRUE (layout.expectedLayout (10).isDisabled());
        EXPECT_TRUE (layout.expectedLayout (-1).isDisabled());
    }
}

TEST (BusLayout, LayoutQueries)
{
    // Builds a host's request: stereo inputs, and for each output the layout that l expects,
    // except that the given bus gets set. A bus of -1 matches no index, so set is ignored and the
    // outputs stay as expected.
    auto layoutWith = [] (const BusLayout& l, int bus, juce::AudioChannelSet set, int numInputs = 4)
    {
        juce::AudioProcessor::BusesLayout layouts;

        for (int i = 0; i < numInputs; ++i)
            layouts.inputBuses.add (juce::AudioChannelSet::stereo());

        for (int i = 0; i < l.getNumOutputBuses(); ++i)
            layouts.outputBuses.add (i == bus ? set : l.expectedLayout (i));

        return layouts;
    };

    const BusLayout cubase (busNames(), stereoBuses, host (HostType::SteinbergCubase9, WT::wrapperType_VST));
    const BusLayout logic (busNames(), stereoBuses, host (HostType::AppleLogic, WT::wrapperType_VST));
    const BusLayout auval (busNames(), stereoBuses, host (HostType::UnknownHost, WT::wrapperType_VST, true));

    EXPECT_TRUE (cubase.isBusesLayoutSupported (layoutWith (cubase, -1, {})));
    EXPECT_TRUE (cubase.isBusesLayoutSupported (layoutWith (cubase, 3, juce::AudioChannelSet::disabled())));
    // Switching an output off is accepted above, but a wider set or a mono set in place of the
    // expected stereo is refused for this host.
    EXPECT_FALSE (cubase.isBusesLayoutSupported (layoutWith (cubase, 0, juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (cubase.isBusesLayoutSupported (layoutWith (cubase, 3, juce::AudioChannelSet::mono())));
    EXPECT_FALSE (cubase.isBusesLayoutSupported (layoutWith (cubase, 0, juce::AudioChannelSet::mono())));
    // Logic and auval accept mono where stereo is expected, but this does not open the way to
    // other widths: 5.1 is still refused for Logic below.
    EXPECT_TRUE (logic.isBusesLayoutSupported (layoutWith (logic, 0, juce::AudioChannelSet::mono())));
    EXPECT_TRUE (auval.isBusesLayoutSupported (layoutWith (auval, 9, juce::AudioChannelSet::mono())));
    EXPECT_FALSE (logic.isBusesLayoutSupported (layoutWith (logic, 0, juce::AudioChannelSet::create5point1())));

    // Inputs must be stereo or disabled.
    auto monoInput = layoutWith (cubase, -1, {});
    monoInput.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (cubase.isBusesLayoutSupported (monoInput));
    monoInput.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    EXPECT_TRUE (cubase.isBusesLayoutSupported (monoInput));
}

TEST (BusLayout, ChannelMapAndMonitoredBuses)
{
    BusLayout layout (busNames(), stereoBuses, host (HostType::Reaper, WT::wrapperType_VST));
    // The map gives each bus its first device channel: Main takes 0 and 1, the eight mono buses
    // take 2 to 9, and Input takes 10 and 11.
    const auto& map = layout.getBusChannelMap();
    ASSERT_EQ (map.size(), 10u);
    EXPECT_EQ (map[0].firstDeviceChannel, 0);
    EXPECT_TRUE (map[0].stereo);

    for (int i = 1; i <= 8; ++i)
    {
        EXPECT_EQ (map[(size_t) i].firstDeviceChannel, i + 1);
        // In Reaper these buses are presented as stereo, yet the map calls them mono, because it
        // follows the device and not the host layout.
        EXPECT_FALSE (map[(size_t) i].stereo);
    }

    EXPECT_EQ (map[9].firstDeviceChannel, 10);
    // The second argument is the channel within the bus: Input starts at 10, so its channel 1 is
    // device channel 11.
    EXPECT_EQ (layout.getDeviceChannel (9, 1).channel, 11);
    EXPECT_TRUE (layout.getDeviceChannel (9, 1).stereo);
    EXPECT_EQ (layout.getDeviceChannel (4, 0).channel, 5);
    // A bus that does not exist gives channel -1, which callers must check before using it as an
    // index.
    EXPECT_EQ (layout.getDeviceChannel (10, 0).channel, -1);

    EXPECT_TRUE (layout.isMonitored (0));
    EXPECT_FALSE (layout.isMonitored (1));
    layout.setMonitored (1, true);
    // Setting an unknown bus must leave no trace: bus 12 still reads as unmonitored afterwards.
    layout.setMonitored (12, true);
    EXPECT_TRUE (layout.isMonitored (1));
    EXPECT_FALSE (layout.isMonitored (12));
}

TEST (HostTypeTable, OwnNumberingAndDetectionOverride)
{
    struct Case
    {
        juce::PluginHostType::HostType framework;
        int ours;
    };

    // The expected numbers are written out as literals, so a renumbered constant fails here. Both
    // UnknownHost and AUVal map to 0.
    const Case cases[] = {
        { juce::PluginHostType::AppleLogic, 10 },
        { juce::PluginHostType::BitwigStudio, 14 },
        { juce::PluginHostType::FruityLoops, 21 },
        { juce::PluginHostType::Reaper, 28 },
        { juce::PluginHostType::Reason, 29 },
        { juce::PluginHostType::Renoise, 30 },
        { juce::PluginHostType::SteinbergCubase4, 32 },
        { juce::PluginHostType::SteinbergCubaseGeneric, 43 },
        { juce::PluginHostType::StudioOne, 54 },
        { juce::PluginHostType::UnknownHost, 0 },
        { juce::PluginHostType::AUVal, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HostType::fromFramework (c.framework), c.ours) << (int) c.framework;

    int n = 0;
    const auto* entries = HostType::table (n);

    // Each entry's value must equal its position, so that a host number can serve directly as an
    // index into the table.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ (entries[i].value, i);

    EXPECT_EQ (HostType::getName (28), "Reaper");
    EXPECT_TRUE (HostType::isCubase (32));
    EXPECT_TRUE (HostType::isCubase (43));
    // 32 and 43 are the accepted ends tested here; 44 is the first number past them.
    EXPECT_FALSE (HostType::isCubase (44));

    {
        // The override lasts as long as this object, so the inner braces end it before the next
        // check expects the detected host again.
        HostType::ScopedOverride reaper (HostType::Reaper);
        EXPECT_EQ (HostType::current(), 28);
    }
    EXPECT_EQ (HostType::current(), HostType::fromFramework (juce::PluginHostType().type));

    EXPECT_TRUE (HostType::isAuvalPath ("C:\\tools\\auvaltool"));
    EXPECT_TRUE (HostType::isAuvalPath ("/usr/bin/com.apple.audio.InfoHelper"));
    // The directory does not count, just the file name, and the comparison is case-sensitive.
    EXPECT_FALSE (HostType::isAuvalPath ("C:\\auval\\reaper.exe"));
    EXPECT_FALSE (HostType::isAuvalPath ("AUVAL"));
}
