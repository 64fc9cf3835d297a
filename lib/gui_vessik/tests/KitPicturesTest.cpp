/*
 * Renders two kit pages and compares each with a stored golden image. Both tests write their
 * values into the model first, then build the page and pass it to picture(). That helper places
 * the page on a plain backdrop, ticks the rig and runs the posted messages, so the snapshot shows
 * settled controls.
 */
#include "VessikTestEnvironment.h"

#include "gui_vessik/KitTab.h"
#include "gui_vessik/VoiceRouting.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
/** A page on the sections' background, with the instrument's values shown. */
juce::Image picture (juce::Component& page, VessikEditorRig& rig, int w, int h)
{
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    } view;
    // This passes no ownership. The view is destroyed before the caller's page and detaches it, so
    // the page stays usable afterwards.
    view.addAndMakeVisible (page);
    view.setSize (w, h);
    page.setBounds (view.getLocalBounds());
    rig.tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    return RenderHarness::snapshot (view, w, h);
}
} // namespace

TEST (VessikKitPictures, KitTabWithItsOwnRoutingAndThePolyGroup)
{
    auto rig = startedVessikRig();
    auto& kit = rig->model().getKit();
    kit.setValueFromGui2 (Kit_PolyGroup, 7);
    kit.setValueFromGui2 (Kit_PolyMode, 2);
    // 5 is binary 101, bits 0 and 2, and the 8 below is bit 3 alone, so the two masks overlap
    // nowhere.
    kit.setValueFromGui2 (Kit_VoiceMuteFromMainMask, 5);
    kit.setValueFromGui2 (Kit_VoiceMuteFromFxMask, 8);
    kit.setValueFromGui2 (Kit_TrackLevel2, 90 << 8);
    kit.getSound (2).setValueFromGui2 (Sound_AmpPan, 100 << 8);
    rig->model().getSettings().setValueFromGui2 (Settings_TrackMute4, 256);
    kit.setValueFromGui2 (getPerformanceBipolarId (3), 1);
    kit.setValueFromGui2 (getPerformanceValueId (3), 90 << 8);
    kit.setValueFromGui2 (getPerformanceNameId (0), juce::String ("CUTOFF"));

    KitTab tab (rig->processor());
    expectMatchesGolden (picture (tab, *rig, 1200, 652), "KitTab");
}

TEST (VessikKitPictures, RoutingOnTheGlobalSetting)
{
    auto rig = startedVessikRig();
    rig->model().getKit().setValueFromGui2 (Kit_VoiceMuteFromMainMask, -1);
    VoiceRouting routing (rig->processor());
    routing.setHue (10);
    expectMatchesGolden (picture (routing, *rig, 332, 160), "VoiceRoutingGlobal");
}
} // namespace tltest
