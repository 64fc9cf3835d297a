// The effects processor's plug-in state: its properties and their upgrade, the preset packed as the
// framework's base-64 text, and the restore of stored texts into the Sound and the simulated
// instrument (the model's in-process rig).
// The device model's in-process rig.
#include "../../../machine_data/ArdelonModel/tests/ArdelonRig.h"

#include "plugin_base/Ardelon/ArdelonPluginState.h"

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonSerializer.h"
#include "sim_ardelon/SimArdelonRecords.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Ardelon;

/** Records every announced identifier (message thread). */
class Announcements : public SafeChangeListener
{
public:
    // Repeats are kept, so a test can count how often an identifier was announced.
    void sourceUpdated (SafeChangeBroadcaster& source) override { ids.push_back (source.changedId.toString().toStdString()); }
    std::vector<std::string> ids;
};

std::vector<std::string> settingsKeys (const PluginState& state)
{
    // Works on a copy of the tree and keeps the property order. Without a settings child the tree
    // is invalid, has no properties and gives an empty list.
    const auto settings = state.copyState().getChildWithName (StateIds::PluginSettings);
    std::vector<std::string> keys;
    for (int i = 0; i < settings.getNumProperties(); ++i)
        keys.push_back (settings.getPropertyName (i).toString().toStdString());
    return keys;
}

/** A preset container's host-order bytes as the instrument's record of a version gives them. */
std::vector<uint8_t> hostContainer (const SimArdelon::Preset& preset, uint32_t version)
{
    const auto wire = SimArdelon::presetRecord (preset, version);
    const auto host = makePresetStorageContainer (wire.data(), wire.size());
    // Copies the full container of 142 bytes first; the resize below then cuts it to the length of
    // the version's record.
    std::vector<uint8_t> bytes (reinterpret_cast<const uint8_t*> (host.get()),
                                reinterpret_cast<const uint8_t*> (host.get()) + sizeof (Preset_storage_container));
    bytes.resize (wire.size(), 0); // a version 1 record is 140 bytes
    return bytes;
}

juce::String memoryBlockText (const std::vector<uint8_t>& bytes)
{
    // JUCE's own format, not RFC 4648: the byte count in decimal, a dot, then one character for
    // every six bits.
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding();
}

TEST (ArdelonPluginState, UpgradeAddsTheTenKeysInOrderAndAlwaysAnnouncesTrimAndPreset)
{
    // Announcements travel as messages, so a message manager has to exist for the whole test.
    juce::ScopedJuceInitialiser_GUI juce;
    ArdelonPluginState state;
    {
        const juce::ScopedLock sl (state.getLock());
        state.upgradeTree();
    }
    // Five general keys come first, then the ten of the effects processor. Comparing the vectors
    // checks the order as well as the presence.
    const std::vector<std::string> expected { "AutoSelectDeviceEnabled",
                                              "SelectedDeviceUID",
                                              "SelectedDeviceName",
                                              "UIScale",
                                              "ShowKeyboard",
                                              "EffectActive",
                                              "InputTrimGain_dB",
                                              "ChannelProcessingMode",
                                              "WaveformPanelVisibleChannels",
                                              "WaveformPanelSpeed",
                                              "WaveformPanelEnvelopeVisible",
                                              "WaveformPanelFollowerVisible",
                                              "WaveformPanelLfoVisible",
                                              "WaveformPanelTriggerVisible",
                                              "PresetData" };
    EXPECT_EQ (settingsKeys (state), expected);
    // Each fallback passed here and below differs from the expected value, so a missing key fails
    // the test: without EffectActive this call would return true.
    EXPECT_FALSE (state.getBool (EffectActive, true));
    EXPECT_EQ (state.getInputTrimGainDb(), 0.0);
    EXPECT_EQ (state.getInt (ChannelProcessingMode, -1), 0);
    EXPECT_EQ (state.getInt (WaveformPanelSpeed, -1), 1);
    EXPECT_TRUE (state.getBool (WaveformPanelEnvelopeVisible, false));
    EXPECT_FALSE (state.getBool (WaveformPanelTriggerVisible, true));
    EXPECT_EQ (state.getInt (WaveformPanelVisibleChannels, -1), 0);
    EXPECT_FALSE (state.getBool (WaveformPanelFollowerVisible, true));
    EXPECT_FALSE (state.getBool (WaveformPanelLfoVisible, true));
    EXPECT_EQ (state.getPresetData(), "");

    // A stored state keeps its values; the trim and the preset are announced also when present.
    state.setInputTrimGainDb (-6.0);
    state.setInt (WaveformPanelSpeed, 3);
    // Delivers the announcements of the two setters before the listener is added, so that they are
    // not counted as coming from the restore.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    Announcements heard;
    state.addChangeListener (&heard);
    juce::MemoryBlock chunk;
    state.writeChunk (chunk);
    // The state is restored from its own chunk, so no value changes; announcements heard now come
    // from the restore itself.
    ASSERT_TRUE (state.restoreFromChunk (chunk.getData(), chunk.getSize()));
    ASSERT_TRUE (tltest::waitUntil ([&] { return std::count (heard.ids.begin(), heard.ids.end(), "PresetData") > 0; }, 2000));
    EXPECT_GT (std::count (heard.ids.begin(), heard.ids.end(), "InputTrimGain_dB"), 0);
    EXPECT_EQ (state.getInputTrimGainDb(), -6.0);
    EXPECT_EQ (state.getInt (WaveformPanelSpeed, -1), 3);
    // heard is declared after state and so is destroyed before it; the listener has to be removed
    // while both exist.
    state.removeChangeListener (&heard);
}

TEST (ArdelonPluginState, WithoutADeviceInterfaceStoringClearsThePresetAndRestoringDoesNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ArdelonPluginState state;
    // The text only has to be non-empty here; it is cleared, not decoded.
    state.setPresetData ("142.abc");
    state.setBool (EffectActive, true);
    state.storeMachineState();
    EXPECT_EQ (state.getPresetData(), "");
    EXPECT_FALSE (state.getBool (EffectActive, true));
    // This text is a valid preset, so the false result comes from the missing device interface and
    // not from the data.
    state.setPresetData (memoryBlockText (hostContainer (SimArdelon::distinctPreset(), 3)));
    EXPECT_FALSE (state.getTotalRecallData());
}

// Joins an upgraded plug-in state to the rig's device model, so that storing and restoring reach
// the Sound, the settings and the simulated instrument.
class ArdelonStateRig : public ardelontest::Rig
{
public:
    ArdelonStateRig()
    {
        const juce::ScopedLock sl (state.getLock());
        state.upgradeTree();
        state.setDeviceInterface (ardelon.get());
    }
    // Unhooks the state while the model is still alive; the Rig base is destroyed after this body.
    ~ArdelonStateRig() override { state.setDeviceInterface (nullptr); }

    std::vector<TlSim::PortTransaction> presetWrites()
    {
        std::vector<TlSim::PortTransaction> out;
        // Picks the writes of data type 3 out of everything the simulated instrument has received,
        // as a copy, so each call shows the writes up to that moment.
        for (const auto& t : device.receivedWrites())
            if (t.dataType == 3)
                out.push_back (t);
        return out;
    }

    ArdelonPluginState state;
};

// Stores twice: first with neither a preset image nor reported settings, where text and effect
// flag must survive, then with both present, where both must be replaced. The packed text is then
// decoded and compared with what the serializer writes for the same image.
TEST (ArdelonPluginState, StoringPacksThePresetAs142BytesOfMemoryBlockTextAndKeepsTheEffectStateUntilReported)
{
    ArdelonStateRig rig;
    auto& sound = rig.ardelon->getSound();

    // No preset image yet: the text stays; the instrument has not told its Settings_Active.
    rig.state.setPresetData ("keep");
    rig.state.setBool (EffectActive, true);
    rig.state.storeMachineState();
    EXPECT_EQ (rig.state.getPresetData(), "keep");
    EXPECT_TRUE (rig.state.getBool (EffectActive, false));

    preset_t preset {};
    std::strcpy (preset.name, "STORED ONE");
    // Gives every slot from 1 its own value, so a swapped or shifted slot shows up; the largest,
    // 46 * 256 = 11776, fits an int16_t. Slot 0 stays 0.
    for (int i = 1; i < 47; ++i)
        preset.value[i] = (int16_t) (i * 256);
    ASSERT_TRUE (sound.applyPreset (preset));
    settings_t reported {};
    reported.active = 0;
    // From here the effect state counts as reported, so the next store replaces the true set above
    // with false.
    rig.ardelon->getSettings().applySettings (reported);
    rig.state.storeMachineState();

    const auto text = rig.state.getPresetData();
    EXPECT_TRUE (text.startsWith ("142."));
    // Four characters for the count and its dot, then 142 * 8 = 1136 bits in groups of six, which
    // is 189.33 and so 190 characters.
    EXPECT_EQ (text.length(), 4 + 190);
    EXPECT_FALSE (rig.state.getBool (EffectActive, true));

    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (text));
    ASSERT_EQ (decoded.getSize(), sizeof (Preset_storage_container));
    Preset_storage_container expected {};
    Serializer::writePreset (*sound.getPresetImage(), expected);
    // Compares every byte, so the stored text must hold exactly the serializer's container,
    // checksum included.
    EXPECT_EQ (std::memcmp (decoded.getData(), &expected, sizeof expected), 0);
    Preset_storage_container back {};
    std::memcpy (&back, decoded.getData(), sizeof back);
    preset_t read {};
    // Reading the container back shows that it is accepted as a preset, not just equal byte for
    // byte. Slot 20 must come back as 20 * 256 = 5120.
    ASSERT_EQ (Serializer::readPreset (read, back), 0);
    EXPECT_STREQ (read.name, "STORED ONE");
    EXPECT_EQ (read.value[20], 20 * 256);
}

TEST (ArdelonPluginState, RestoringStoredTexts)
{
    const auto distinct = SimArdelon::distinctPreset ("RESTORED");
    const auto v3 = hostContainer (distinct, 3);
    const auto v1 = hostContainer (distinct, 1);
    auto long200 = v3;
    // The 58 added bytes are non-zero, so they would be noticed if the restore used more than the
    // first 142.
    long200.resize (200, 0x5A);
    const std::vector<uint8_t> short50 (v3.begin(), v3.begin() + 50);
    auto badCrc = v3;
    // Flips a single bit and leaves the stored CRC as it was, so the two no longer agree.
    badCrc[40] ^= 0x01;

    struct Case
    {
        const char* name;
        juce::String text;
        bool restored;
        size_t sentLength; // bytes of the container the instrument gets (0: none sent)
        // Left null where the test makes no claim about the log.
        const char* error = nullptr;
    };
    const std::vector<Case> cases {
        { "version 3", memoryBlockText (v3), true, 142 },
        { "version 1 (140 bytes)", memoryBlockText (v1), true, 140 },
        { "200 bytes use the first 142", memoryBlockText (long200), true, 142 },
        { "50 bytes of version 3", memoryBlockText (short50), false, 0 },
        { "a failed CRC", memoryBlockText (badCrc), false, 0 },
        { "empty", "", false, 0 },
        { "no bytes", "0.", false, 0 },
        { "RFC 4648 text", juce::Base64::toBase64 (v3.data(), v3.size()), false, 0, "Error decoding base64 zazoz uzaver data" },
        { "a negative count", "-5.AAAA", false, 0, "Error decoding base64 zazoz uzaver data" },
        { "a huge count", "99999999999.AAAA", false, 0, "Error decoding base64 zazoz uzaver data" },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, so a preset or write from an earlier case cannot satisfy this
        // one.
        ArdelonStateRig rig;
        rig.state.setPresetData (c.text);
        // Starts after the text is set, so it captures what the restore logs.
        tltest::LogCapture log;
        EXPECT_EQ (rig.state.getTotalRecallData(), c.restored) << c.name;
        if (c.error != nullptr)
        {
            EXPECT_TRUE (log.contains (spdlog::level::err, c.error)) << c.name;
        }
        if (c.sentLength == 0)
        {
            // Pending traffic has to finish first; otherwise an empty list could just mean that a
            // write was still on its way.
            rig.settle();
            EXPECT_TRUE (rig.presetWrites().empty()) << c.name;
            juce::String name;
            rig.ardelon->getSound().getStringValue (Preset_Name, name);
            // A rejected text must leave the Sound alone too, not just the instrument.
            EXPECT_NE (name, "RESTORED") << c.name;
            continue;
        }

        // The Sound holds the preset (a version 1 container with the upgrade's defaults) ...
        juce::String name;
        rig.ardelon->getSound().getStringValue (Preset_Name, name);
        EXPECT_EQ (name, "RESTORED") << c.name;
        int pan = -1;
        rig.ardelon->getSound().getValue (Preset_FilterFrequencyPan, pan);
        // Checked for version 1 only, where the value comes from the upgrade and not from the
        // stored bytes.
        if (c.sentLength == 140)
        {
            EXPECT_EQ (pan, 16384) << c.name;
        }
        // ... and the instrument the container as stored, in its own byte order, as one write.
        ASSERT_TRUE (tltest::waitUntil ([&] { return rig.presetWrites().size() == 1; })) << c.name;
        const auto write = rig.presetWrites()[0];
        EXPECT_EQ (write.argument, 0) << c.name;
        // The write has 142 bytes for version 1 as well, although its stored container has 140.
        ASSERT_EQ (write.payload.size(), 142u) << c.name;
        const auto wire = SimArdelon::presetRecord (distinct, c.sentLength == 140 ? 1 : 3);
        // Compares the length of the wire record, so for version 1 the last two bytes of the
        // payload are not checked.
        EXPECT_TRUE (std::equal (wire.begin(), wire.end(), write.payload.begin())) << c.name;
        EXPECT_EQ (rig.device.currentPreset().name, "RESTORED") << c.name;
    }
}

TEST (ArdelonPluginState, AStateStoredWithTheEffectBypassedSwitchesItOffAndResendsTheChannels)
{
    ArdelonStateRig rig;
    SimArdelon::Settings onDevice;
    onDevice.active = 1;
    // The instrument starts with the effect on, so reaching 0 below proves that the restore
    // switched it off.
    rig.device.setSettings (onDevice);
    rig.state.setBool (EffectActive, false);
    rig.state.setPresetData (memoryBlockText (hostContainer (SimArdelon::distinctPreset(), 3)));
    ASSERT_TRUE (rig.state.getTotalRecallData());
    int active = -1;
    // The model's value must already be 0 when the restore returns, while the instrument follows
    // later and is waited for.
    rig.ardelon->getSettings().getValue (Settings_Active, active);
    EXPECT_EQ (active, 0);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.device.settings().active == 0; }));
    bool channelsSent = false;
    // Looks for at least one real-time change of data type 7; how many there are and what they
    // hold is not checked.
    for (const auto& c : rig.device.realtimeChanges())
        channelsSent = channelsSent || c.dataType == 7;
    EXPECT_TRUE (channelsSent);
}
} // namespace
