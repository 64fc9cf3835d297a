// Track sound pages in a window against the simulated drum machine: a machine changed on the instrument
// keeps a velocity routing to a machine parameter and shows the new machine's parameter, and a sample slot
// chosen on the sample page reaches the instrument and brings that sample's overview.

#include "EditorTestEnvironment.h"

#include "gui_korrim/ModulationTabContent.h"
#include "gui_korrim/SamplePanel.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimSoundShowcase.h"
#include "support/KorrimEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace
{
using namespace Korrim;
using tltest::KorrimEditorRig;
using tltest::RealtimeWrite;

constexpr std::size_t velocityADestinationByte = 149;     // in a sound record: after the sample slot record, velocity A's depth
constexpr std::size_t setupVelocityADestinationByte = 44; // in a sound setup: after track, tags, name, flags and sample
constexpr std::size_t kitFirstSound = 46;                 // the first sound in a kit record
constexpr int routedDestination = 12;                     // destination 12: the machine's fourth parameter,
constexpr std::uint8_t routedWord = 3;                    // which the instrument stores as the storage word it modulates
constexpr int dualVco = 28;
constexpr std::uint16_t sampleSlotTransmit = 52;

int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}

bool pollUntil (KorrimEditorRig& rig, const std::function<bool()>& condition, int timeoutMs = 8000)
{
    return tltest::waitUntil (
        [&]
        {
            rig.tick();
            return condition();
        },
        timeoutMs);
}

/** A page shown in its own window for the test's length. */
struct Shown
{
    Shown (juce::Component& c, int w, int h) : component (c)
    {
        c.setBounds (0, 0, w, h);
        c.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        c.setVisible (true);
    }
    ~Shown() { component.removeFromDesktop(); }
    juce::Component& component;
};
} // namespace

TEST (SoundPagesEndToEnd, MachineChangedOnTheInstrumentKeepsTheVelocityRouting)
{
    KorrimEditorRig rig ({ juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d)
                           {
                               // The track's sound, the kit's copy of it and the sound's setup alike.
                               auto sound = d.record (SimKorrim::soundRecord, 0);
                               auto kit = d.record (SimKorrim::kitRecord, 0);
                               ASSERT_GT (sound.size(), velocityADestinationByte);
                               ASSERT_GT (kit.size(), kitFirstSound + velocityADestinationByte);
                               sound[velocityADestinationByte] = routedWord;
                               kit[kitFirstSound + velocityADestinationByte] = routedWord;
                               auto setup = d.record (SimKorrim::soundSetup, 0);
                               ASSERT_GT (setup.size(), setupVelocityADestinationByte);
                               setup[setupVelocityADestinationByte] = routedWord;
                               d.setRecord (SimKorrim::soundRecord, 0, sound);
                               d.setRecord (SimKorrim::kitRecord, 0, kit);
                               d.setRecord (SimKorrim::soundSetup, 0, setup);
                           } });
    ASSERT_TRUE (rig.waitUntilRead());
    auto& sound = rig.model().getKit().getSound (0);
    ASSERT_EQ (valueOf (sound, Sound_VelocityADestination), routedDestination * 256) << "the instrument's routing";
    const int firstMachine = valueOf (sound, Sound_MachineType);
    ASSERT_NE (firstMachine, dualVco);

    ModulationTabContent page (rig.processor(), "VELOCITY", &sound);
    page.setHue (12);
    Shown window (page, 1000, 400);
    auto& box = *page.destinations[0];
    const auto fourthOf = [&] (int machine) { return sound.getDisplayName (getMachineParameterIds (machine)[3]); };
    ASSERT_TRUE (pollUntil (rig, [&] { return box.selector.getText() == fourthOf (firstMachine); })) << box.selector.getText();

    const auto from = rig.numRealtimeWrites();
    rig.device.changeMachine (0, dualVco);
    ASSERT_TRUE (pollUntil (rig, [&] { return box.selector.getText() == fourthOf (dualVco); })) << box.selector.getText();
    rig.tick (3);
    EXPECT_TRUE (rig.waitUntilIdle());
    EXPECT_TRUE (rig.realtimeWrites (from).empty()) << "the page wrote nothing";
    EXPECT_EQ (valueOf (sound, Sound_VelocityADestination), routedDestination * 256);
    EXPECT_EQ (rig.device.record (SimKorrim::soundSetup, 0)[setupVelocityADestinationByte], routedWord) << "kept on the instrument";
}

TEST (SoundPagesEndToEnd, ChosenSampleSlotReachesTheInstrumentAndItsOverviewShows)
{
    namespace showcase = SimKorrim::SoundShowcase;
    KorrimEditorRig rig ({ juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applySoundShowcase (d); } });
    ASSERT_TRUE (rig.waitUntilRead());
    auto& sound = rig.model().getKit().getSound (showcase::track);
    SamplePanel page (rig.processor(), sound, Sound_SampleSlot, showcase::track);
    page.setParameterIds (Sound_SampleTune, Sound_SampleFineTune, Sound_SampleBitReduction, Sound_SampleStart, Sound_SampleEnd,
                          Sound_SampleLoop, Sound_SampleLevel, Sound_SampleSlot);
    page.setHue (10);
    Shown window (page, 676, 190);
    const auto overviewIsShowcase = [&]
    {
        return page.graph.overview.size() == (size_t) showcase::overviewLength &&
               static_cast<std::int8_t> (page.graph.overview[5].second) == showcase::overviewAbove (5);
    };
    ASSERT_TRUE (pollUntil (rig, overviewIsShowcase)) << "the overview arrives after the slot record";
    ASSERT_TRUE (pollUntil (rig, [&] { return page.selector.box.getItemText (showcase::sampleSlot).endsWith (showcase::sampleName); }));

    // "OFF" chosen: 0 reaches the instrument as track 1's realtime item, the echo moves the knob.
    auto from = rig.numRealtimeWrites();
    page.selector.box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (
        rig.waitForRealtimeWrite (from, [] (const RealtimeWrite& w)
                                  { return w.dataType == 5 && w.index == 1 && w.parameter == sampleSlotTransmit && w.value == 0; }));
    EXPECT_TRUE (pollUntil (rig, [&] { return page.sampleSlotKnob.getValue() == 0 && !overviewIsShowcase(); }));

    // The showcase's slot again, once the instrument's own report of it is no longer held back as an echo
    // (its gesture window of a second has ended): its overview returns with the echo.
    EXPECT_TRUE (tltest::waitUntil ([&] { return !sound.getGestures().isActive (Sound_SampleSlot); }));
    from = rig.numRealtimeWrites();
    page.selector.box.setSelectedId (showcase::sampleSlot + 1, juce::sendNotificationSync);
    EXPECT_TRUE (rig.waitForRealtimeWrite (
        from, [] (const RealtimeWrite& w)
        { return w.dataType == 5 && w.index == 1 && w.parameter == sampleSlotTransmit && w.value == showcase::sampleSlot * 256; }));

    EXPECT_TRUE (pollUntil (rig, overviewIsShowcase));
}
