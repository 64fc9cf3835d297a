/*
 * Tests the panel that shows two 12-bit mute masks, main and FX, as grids of buttons, where a set
 * bit means an unlit button. One variant edits the kit and has a switch for following the global
 * routing, stored as -1 in the masks; the other only displays the globals. Some tests push values
 * straight into onDataChanged, while the end-to-end ones click and follow the value through the
 * model to the simulated instrument's record. Clicks and model updates arrive asynchronously, so
 * posted messages are delivered and the rig ticked before the panel is read.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/VoiceRoutingPanel.h"
#include "korrim_model/Globals.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
using namespace Korrim;
using Korrim::VoiceRoutingPanel;

namespace
{
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    // A marker no mask in these tests uses, so a getValue that leaves v untouched shows up as a
    // failed comparison.
    int v = -99999;
    o.getValue (id, v);
    return v;
}

int litCount (const std::array<std::unique_ptr<VoiceRoutingPanel::VoiceRoutingButton>, 12>& grid)
{
    int n = 0;
    for (auto& b : grid)
        n += b->getToggleState() ? 1 : 0;
    return n;
}

/** The kit variant on a started rig. */
struct KitRouting
{
    KitRouting (KorrimEditorRigOptions options = {})
        : rig (startedRig (std::move (options))), panel (rig->processor(), rig->model().getKit())
    {
        // The panel learns which two parameters it stands for before the first tick, so that tick
        // can already bring it the kit's masks.
        panel.setParameterIds (Kit_TrackMuteFromMainMask, Kit_TrackMuteFromFxMask);
        panel.setBounds (0, 0, 400, 210);
        rig->tick();
    }
    // Declared before the panel because members are built in this order and destroyed in reverse:
    // the panel refers to the rig's processor and kit.
    std::unique_ptr<KorrimEditorRig> rig;
    VoiceRoutingPanel panel;
};

std::int16_t setupMask (SimKorrim::KorrimDevice& d, std::size_t offset)
{
    // The masks are stored as two bytes, high byte first. The cast to a signed 16-bit value turns
    // ff ff into -1, the same number the model holds; a record too short for the offset reads as
    // 0.
    const auto r = d.record (15, 0);
    return offset + 2 <= r.size() ? static_cast<std::int16_t> ((r[offset] << 8) | r[offset + 1]) : 0;
}
} // namespace

TEST (VoiceRoutingPanel, MasksToButtonsInBothVariants)
{
    KitRouting kit;
    auto& rig = *kit.rig;
    VoiceRoutingPanel global (rig.processor(), rig.model().getGlobals());
    global.setParameterIds (Globals_VoiceMuteFromMainMask, Globals_VoiceMuteFromFxMask);
    global.setBounds (0, 0, 300, 400);
    global.makeGlobalVariant (Korrim::Globals::acceptsEdits);

    // Lit counts are 12 minus the set bits among the low twelve. In the first row the globals take
    // -1 as twelve mutes and 5 as two (bits 0 and 2), giving 0 and 10, while the kit panel lights
    // everything because -1 in its main mask means following. In the last row 0xf00f is a positive
    // int, so the switch stays off, and its low bits 0x00f mute four.
    const struct
    {
        int main, fx;
        bool kitSwitch;
        int kitMainLit, kitFxLit, globalMainLit, globalFxLit;
    } cases[] = {
        { -1, 5, true, 12, 12, 0, 10 },           // a kit that follows the global routing; a plain all-muted mask in the globals
        { -32768, 0x0003, true, 12, 10, 12, 10 }, // negative but not -1: bits followed, switch on
        { 0x0004, 0x0000, false, 11, 12, 11, 12 },
        { 0xf00f, 0x0ff0, false, 8, 4, 8, 4 }, // bits above 11 ignored
    };
    for (const auto& c : cases)
    {
        // Both panels get the same numbers under their own parameter ids, so differing results
        // come from the variant alone.
        for (auto* p : { &kit.panel, &global })
        {
            p->onDataChanged (nullptr, p == &global ? Globals_VoiceMuteFromMainMask : Kit_TrackMuteFromMainMask, c.main);
            p->onDataChanged (nullptr, p == &global ? Globals_VoiceMuteFromFxMask : Kit_TrackMuteFromFxMask, c.fx);
        }
        EXPECT_EQ (kit.panel.useGlobal.getToggleState(), c.kitSwitch) << c.main;
        EXPECT_EQ (litCount (kit.panel.mainButtons), c.kitMainLit) << c.main;
        EXPECT_EQ (litCount (kit.panel.fxButtons), c.kitFxLit) << c.main;
        EXPECT_EQ (kit.panel.mainButtons[0]->isVisible(), !c.kitSwitch) << "grids hidden while the switch is on";
        EXPECT_EQ (kit.panel.mainLabel.isVisible(), !c.kitSwitch);
        EXPECT_EQ (litCount (global.mainButtons), c.globalMainLit) << c.main;
        EXPECT_EQ (litCount (global.fxButtons), c.globalFxLit) << c.main;
        EXPECT_FALSE (global.useGlobal.isVisible());
        EXPECT_TRUE (global.mainButtons[0]->isVisible());
    }
    // The globals send nothing to the instrument, so their grids only show.
    EXPECT_FALSE (global.mainButtons[3]->isEnabled());
    EXPECT_EQ (global.mainButtons[3]->getTooltip(), VoiceRoutingPanel::displayOnlyTooltip);
    const bool wasOn = global.mainButtons[3]->getToggleState();
    int stored = 0;
    rig.model().getGlobals().getValue (Globals_VoiceMuteFromMainMask, stored);
    // The synchronous notification runs the button's callback before this call returns, so the
    // next line already sees the state put back.
    global.mainButtons[3]->setToggleState (!wasOn, juce::sendNotificationSync);
    EXPECT_EQ (global.mainButtons[3]->getToggleState(), wasOn) << "shows only what the instrument has";
    int after = 0;
    rig.model().getGlobals().getValue (Globals_VoiceMuteFromMainMask, after);
    EXPECT_EQ (after, stored);
}

TEST (VoiceRoutingPanel, Geometry)
{
    KitRouting kit;
    auto& p = kit.panel;
    // A main mask of 0 turns the switch off, which makes the grids visible.
    p.onDataChanged (nullptr, Kit_TrackMuteFromMainMask, 0);
    // Working area (8, 8, 384, 194); switch strip 24, 8 skipped, label strip 38 from y 40, grids from y 78.
    EXPECT_EQ (p.useGlobal.getBounds(), juce::Rectangle<int> (8, 8, 384, 24));
    EXPECT_EQ (p.mainLabel.getBounds(), juce::Rectangle<int> (8 + (192 - 152) / 2, 41, 152, 36));
    // The integer divisions give bx = 8 + 16 = 24 and by = 78 - 1 = 77. Button 0 therefore sits at
    // (28, 163), and button 8, two rows of 40 higher, at (28, 83).
    const int bx = 8 + (192 - 159) / 2, by = 78 + (118 - 120) / 2;
    for (int i = 0; i < 12; ++i)
    {
        const juce::Rectangle<int> expected (bx + (i % 4) * 40 + 4, by + 120 - 38 - (i / 4) * 40 + 4, 30, 30);
        EXPECT_EQ (p.mainButtons[(size_t) i]->getBounds(), expected) << "main " << i;
        EXPECT_EQ (p.fxButtons[(size_t) i]->getBounds(), expected.translated (192, 0)) << "fx " << i;
    }
    EXPECT_GT (p.mainButtons[0]->getY(), p.mainButtons[8]->getY()) << "track 1 in the bottom row";
}

TEST (VoiceRoutingPanelE2E, ClicksWriteTheMasksAndTheSwitchReachesTheInstrumentAsAllOnes)
{
    KitRouting kit;
    auto& rig = *kit.rig;
    auto& model = rig.model().getKit();
    auto& p = kit.panel;

    // The simulated kit routes every track itself: switch off, grids shown.
    ASSERT_FALSE (p.useGlobal.getToggleState());
    ASSERT_TRUE (p.mainButtons[0]->isVisible());

    // Switch on: -1 to both masks, FX first, all ones at the instrument; the grids hide once delivered.
    p.useGlobal.triggerClick();
    // triggerClick only posts the click, so nothing is written until the message queue has run.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromFxMask), -1);
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromMainMask), -1);
    EXPECT_TRUE (waitUntil ([&] { return setupMask (rig.device, SimKorrim::Offsets::setupMainMask) == -1; }, 5000));
    // Needs no wait of its own: FX is sent first, so it has arrived once the main mask has.
    EXPECT_EQ (setupMask (rig.device, SimKorrim::Offsets::setupFxMask), -1);
    rig.tick();
    EXPECT_FALSE (p.mainButtons[0]->isVisible());
    // Following the globals lights the hidden buttons as well, although -1 has all twelve mute
    // bits set.
    EXPECT_EQ (litCount (p.mainButtons), 12);

    // Switch off: 0 to both; every button lit, the grids back.
    p.useGlobal.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromFxMask), 0);
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromMainMask), 0);
    rig.tick();
    EXPECT_EQ (litCount (p.mainButtons), 12);
    EXPECT_TRUE (p.mainButtons[0]->isVisible());

    // Track 3 off the main output from all on: 4; the FX mask is untouched.
    p.mainButtons[2]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromMainMask), 4);
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromFxMask), 0);
    EXPECT_TRUE (waitUntil ([&] { return setupMask (rig.device, SimKorrim::Offsets::setupMainMask) == 4; }, 5000));
    // A second click clears bit 2 again, taking the mask from 4 back to 0.
    p.mainButtons[2]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromMainMask), 0);

    // An FX click leaves the main mask alone.
    p.fxButtons[11]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    // Button 11 owns bit 11, and 1 << 11 is 0x800.
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromFxMask), 0x800);
    EXPECT_EQ (valueOf (model, Kit_TrackMuteFromMainMask), 0);
}

TEST (VoiceRoutingPanelE2E, ShowcaseRouting)
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    KitRouting kit (options);
    auto& p = kit.panel;
    EXPECT_FALSE (p.useGlobal.getToggleState());
    EXPECT_FALSE (p.mainButtons[2]->getToggleState());
    EXPECT_FALSE (p.mainButtons[5]->getToggleState());
    EXPECT_EQ (litCount (p.mainButtons), 10);
    EXPECT_EQ (litCount (p.fxButtons), 8);
    const auto image = RenderHarness::snapshot (p, 400, 210);
    // Samples the left edge at half the button's height of 30, where the outline runs straight and
    // clear of the corners.
    EXPECT_EQ (image.getPixelAt (p.mainButtons[0]->getX(), p.mainButtons[0]->getY() + 15).getARGB(), 0xff2fbc93u) << "on outline";
    EXPECT_EQ (image.getPixelAt (p.mainButtons[2]->getX(), p.mainButtons[2]->getY() + 15).getARGB(), 0xff414141u) << "off outline";
    expectMatchesGolden (image, "KorrimVoiceRouting");

    auto& rig = *kit.rig;
    VoiceRoutingPanel global (rig.processor(), rig.model().getGlobals());
    global.setParameterIds (Globals_VoiceMuteFromMainMask, Globals_VoiceMuteFromFxMask);
    global.setBounds (0, 0, 300, 400);
    global.makeGlobalVariant (Korrim::Globals::acceptsEdits);
    rig.tick();
    // The working area is 300 - 16 = 284 wide, which puts the label at x = 8 + 66 = 74. With no
    // switch strip it starts at y 9 instead of 41, the 24 + 8 pixels the kit variant spends on the
    // switch.
    EXPECT_EQ (global.mainLabel.getBounds(), juce::Rectangle<int> (8 + (284 - 152) / 2, 9, 152, 36));
    // Here the FX half lies below the main half instead of beside it: label strip 38, grid 118 and
    // a gap of 24 come first.
    EXPECT_EQ (global.fxLabel.getY(), 8 + 38 + 118 + 24 + 1);
    expectMatchesGolden (RenderHarness::snapshot (global, 300, 400), "KorrimVoiceRoutingGlobal");
}
} // namespace tltest
