// Track 0's machine page in a window against the simulated drum machine: a knob turned reaches the
// instrument, another machine chosen is set up there and its values come back, and a machine or a knob
// changed on the instrument shows on the page.

#include "EditorTestEnvironment.h"

#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/SynthPanel.h"
#include "gui_korrim/VoicePanel.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "support/KorrimEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace
{
using namespace Korrim;
using tltest::KorrimEditorRig;
using tltest::RealtimeWrite;

constexpr std::uint16_t bdHardTuneTransmit = 130;
constexpr std::uint16_t dvcoOsc1TuneTransmit = 402;
constexpr std::size_t setupMachineOffset = 22;

struct Window
{
    explicit Window (KorrimEditorRig& r) : rig (r), page (r.processor(), &r.model().getKit().getSound (0), 0)
    {
        page.setParameterIds (Sound_MachineType);
        page.setHue (14);
        page.setBounds (0, 0, 1000, 112);
        page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        page.setVisible (true);
        rig.tick();
    }
    ~Window() { page.removeFromDesktop(); }

    VoicePanel* shown() const
    {
        VoicePanel* found = nullptr;
        for (auto& [type, p] : page.getPanels())
            if (p->isVisible())
                found = found == nullptr ? dynamic_cast<VoicePanel*> (p.get()) : nullptr;
        return found;
    }
    BaseKnob& knob (const juce::Identifier& id) const { return *shown()->findControl (id)->getKnob(); }

    /** Polls the page as its update timer would until the condition holds. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 8000)
    {
        return tltest::waitUntil (
            [&]
            {
                rig.tick();
                return condition();
            },
            timeoutMs);
    }

    KorrimEditorRig& rig;
    SynthPanel page;
};
} // namespace

TEST (MachinePageEndToEnd, KnobsMachinesAndTheInstrumentStayInStep)
{
    KorrimEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    Window w (rig);
    ASSERT_TRUE (w.waitFor ([&] { return dynamic_cast<BassDrumHardPanel*> (w.shown()) != nullptr; }));

    // A knob turned reaches the instrument as a realtime item of track 0.
    auto from = rig.numRealtimeWrites();
    w.knob (Sound_BdHardTune).setValue (-30.0, juce::sendNotificationSync);
    EXPECT_TRUE (
        rig.waitForRealtimeWrite (from, [] (const RealtimeWrite& r)
                                  { return r.dataType == 5 && r.index == 0 && r.parameter == bdHardTuneTransmit && r.value == 34 * 256; }));

    // "BD Fm" chosen: its panel shows at once, the instrument is set up with type 13 and its record read
    // back puts the machine's values on the knobs.
    auto& sound = rig.model().getKit().getSound (0);
    sound.setValueFromMachine (Sound_BdFmTune, 0, false);
    const int fmEntry = w.page.getTypeNames().indexOf ("BD Fm");
    ASSERT_GE (fmEntry, 0);
    w.page.getTypeSelector().setSelectedItemIndex (fmEntry, juce::sendNotificationSync);
    ASSERT_NE (dynamic_cast<BassDrumFMPanel*> (w.shown()), nullptr);
    EXPECT_TRUE (w.waitFor (
        [&] { return rig.device.record (6, 0).size() > setupMachineOffset && rig.device.record (6, 0)[setupMachineOffset] == 13; }));
    EXPECT_TRUE (w.waitFor ([&] { return rig.device.record (4, 0).size() > 124 && rig.device.record (4, 0)[124] == 13; }));
    EXPECT_TRUE (w.waitFor ([&] { return juce::roundToInt (w.knob (Sound_BdFmTune).getValue()) == 13312 / 256 - 64; }))
        << "the instrument's default tune of the machine; the model holds "
        << [&]
    {
        int v = -1, type = -1;
        sound.getValue (Sound_BdFmTune, v);
        sound.getValue (Sound_MachineType, type);
        std::size_t reads = 0;
        for (const auto& t : rig.device.port().receivedWithCommand (0x20))
            reads += t.dataType == 4 && t.argument == 0 ? 1 : 0;
        return std::to_string (v) + " (machine " + std::to_string (type) + ", " + std::to_string (reads) +
               " reads of the sound), the knob " + std::to_string (w.knob (Sound_BdFmTune).getValue());
    }();

    // Changed on the instrument: the machine swaps the panel, a knob turned there moves with its highlight.
    rig.device.changeMachine (0, 28);
    ASSERT_TRUE (w.waitFor ([&] { return dynamic_cast<DualVCOPanel*> (w.shown()) != nullptr; }));
    EXPECT_EQ (w.page.getTypeSelector().getText(), "DUAL vco");
    auto& tune = w.knob (Sound_DVCOOsc1Tune);
    tune.highlight = 0.0f;
    rig.device.turnKnob (5, 0, dvcoOsc1TuneTransmit, 78 * 256);
    EXPECT_TRUE (w.waitFor ([&] { return juce::roundToInt (tune.getValue()) == 14; }));
    EXPECT_GT (tune.highlight, 0.0f);
}

// The panel of a newly chosen machine shows the values it reads when it appears, behind its
// listener's back; a value that then returns to the one the listener delivered last is shown too.
TEST (MachinePageEndToEnd, AValueThatReturnsAfterThePanelShowedIsDelivered)
{
    KorrimEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    Window w (rig);
    ASSERT_TRUE (w.waitFor ([&] { return dynamic_cast<BassDrumHardPanel*> (w.shown()) != nullptr; }));
    auto& sound = rig.model().getKit().getSound (0);
    int delivered = 0;
    ASSERT_TRUE (sound.getValue (Sound_BdFmTune, delivered)); // the hidden panel's listener has it

    sound.setValueFromMachine (Sound_BdFmTune, 0, false);
    w.page.getTypeSelector().setSelectedItemIndex (w.page.getTypeNames().indexOf ("BD Fm"), juce::sendNotificationSync);
    ASSERT_NE (dynamic_cast<BassDrumFMPanel*> (w.shown()), nullptr);
    EXPECT_EQ (juce::roundToInt (w.knob (Sound_BdFmTune).getValue()), -64) << "shown as read on appearing";
    sound.setValueFromMachine (Sound_BdFmTune, delivered, false);
    rig.tick();
    EXPECT_EQ (juce::roundToInt (w.knob (Sound_BdFmTune).getValue()), delivered / 256 - 64);
}
