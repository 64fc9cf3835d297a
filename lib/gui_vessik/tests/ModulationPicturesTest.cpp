/*
 * Renders the performance and effects contents with prepared instrument values and compares each
 * picture with a golden image. The values are stored first, then each content gets its identifiers
 * and hue, and picture() lays it out, lets the rig update it and takes the snapshot.
 */
#include "VessikTestEnvironment.h"

#include "gui_vessik/ModulationContents.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
/** A content on the editor's background, with the instrument's values shown. */
juce::Image picture (juce::Component& content, VessikEditorRig& rig, int w, int h)
{
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    } view;
    // Adding a child does not pass ownership: the view goes away on return, while the content
    // still belongs to the caller.
    view.addAndMakeVisible (content);
    view.setSize (w, h);
    content.setBounds (view.getLocalBounds());
    // Ticks and messages come before the snapshot, so the controls have taken over the stored
    // values when they are drawn.
    rig.tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    return RenderHarness::snapshot (view, w, h);
}
} // namespace

TEST (VessikModulationPictures, PerformanceAndEffectsContents)
{
    auto rig = startedVessikRig();
    auto& kit = rig->model().getKit();
    int reverb = 0;
    ASSERT_TRUE (kit.getFx().getModulationDestination (FX_ReverbDecayTime, reverb));
    for (std::uint64_t s = 0; s < 5; ++s)
    {
        kit.setValueFromGui2 (getPerformanceTrackId (1, s), static_cast<int> (s));
        // The depths run from 0x4000 to 0xC000, shown as -64 to 64 in steps of 32, with the middle
        // slot at the centre.
        kit.setValueFromGui2 (getPerformanceDepthId (1, s), static_cast<int> (0x2000 * (s + 2)));
        kit.getFx().setValueFromGui2 (getFxVelocityDepthId (s), static_cast<int> (0x3000 * (s + 1)));
    }
    // Slot 4 was given track 4 above, which stands for the effects, so an effects destination fits
    // it. Destinations are stored as their number times 256.
    kit.setValueFromGui2 (getPerformanceDestinationId (1, 4), reverb * 256);
    kit.setValueFromGui2 (getPerformanceBipolarId (1), 1);

    ModulationPerformanceContent performance (rig->processor(), 5);
    performance.setBipolarParameterId (getPerformanceBipolarId (1));
    for (std::uint64_t s = 0; s < 5; ++s)
        performance.setParameterIds (static_cast<int> (s), getPerformanceDepthId (1, s), getPerformanceDestinationId (1, s),
                                     getPerformanceTrackId (1, s));
    performance.setHue (5);
    expectMatchesGolden (picture (performance, *rig, 500, 600), "PerformanceContent");

    FxModulationTabContent fx (rig->processor(), &kit.getFx());
    for (std::uint64_t s = 0; s < 5; ++s)
        fx.setParameterIds (static_cast<int> (s), getFxVelocityDepthId (s), getFxVelocityDestinationId (s));
    fx.useEffectsTrack();
    fx.useEffectsGroups();
    fx.setBipolarParameterId (FX_VelocityBipolar);
    fx.setHue (12);
    expectMatchesGolden (picture (fx, *rig, 264, 180), "FxModulationTabContent");
}
} // namespace tltest
