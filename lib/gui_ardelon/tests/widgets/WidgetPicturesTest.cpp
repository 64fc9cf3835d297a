// Tolerant pictures of the effects processor's widgets: the number field, the meter slider, the
// bipolar fine knob, the lamp and the destination rows in both forms on the simulated Ardelon.
#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/DestinationTrack.h"
#include "gui_ardelon/HighResSliders.h"
#include "gui_ardelon/IncDecSlideLabel.h"

#include "ardelon_storage/ArdelonParameterIds.h"

#include "gui_harness/RenderHarness.h"
#include "support/ArdelonEditorRig.h"

#include <gtest/gtest.h>

using namespace Ardelon;

namespace
{
// Renders the component at the given size and compares it with the stored picture. The name picks
// both the stored file and the "-diff" file, so each picture needs its own.
void expectMatchesGolden (juce::Component& c, int w, int h, const juce::String& name)
{
    const auto image = RenderHarness::snapshot (c, w, h);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    // The directory has to exist before the comparison is given a path inside it for the
    // difference picture.
    out.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png"),
                                                          out.getChildFile (name + "-diff.png"), 32, 0.02f);
    // EXPECT and not ASSERT, so one differing picture does not keep the test from comparing the
    // others.
    EXPECT_TRUE (result.matches) << name << ": " << result.message;
}

/** The page background behind a widget, as the pages show it. */
struct Backdrop : juce::Component
{
    // The child is only referenced, not owned, so the widget must outlive its backdrop. The tests
    // declare the widget first for that reason.
    explicit Backdrop (juce::Component& c) : child (c) { addAndMakeVisible (child); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    // The margin of 4 on each side comes off the picture's size: a 120 by 32 picture holds a 112
    // by 24 widget.
    void resized() override { child.setBounds (getLocalBounds().reduced (4)); }
    juce::Component& child;
};
} // namespace

TEST (ArdelonWidgetPictures, PlainWidgets)
{
    IncDecSlideLabel volts;
    volts.setRange (0.0, 5.5, 0.01);
    volts.setTextValueSuffix (" V");
    volts.setValue (5.0, juce::dontSendNotification);
    Backdrop voltsView (volts);
    expectMatchesGolden (voltsView, 120, 32, "ArdelonNumberField");

    VerticalHighResMeterSlider meter ("Level");
    meter.setHue (7);
    // The fine value is the shown one times 256, so this is a level of 100.
    meter.setValue (100 * 256, juce::dontSendNotification);
    meter.setModulationRange (0.1f, 0.3f);
    Backdrop meterView (meter);
    expectMatchesGolden (meterView, 80, 220, "ArdelonMeterSlider");

    ArdelonBidirectionalHighResKnob knob ("Depth");
    knob.setRange (-16384.0, 16128.0, 0.0);
    // A negative value, about a quarter of the way from 0 down to the minimum, so the picture
    // covers the lower half of the bipolar range.
    knob.setHighResValue (-4352);
    Backdrop knobView (knob);
    expectMatchesGolden (knobView, 90, 60, "ArdelonBipolarKnob");

    Ardelon::Led lamp;
    Backdrop lampView (lamp);
    expectMatchesGolden (lampView, 40, 40, "ArdelonLed");
}

TEST (ArdelonWidgetPictures, DestinationRowsInBothForms)
{
    tltest::ArdelonEditorRig rig ({ juce::AudioProcessor::wrapperType_VST,
                                    [] (SimArdelon::ArdelonDevice& d)
                                    {
                                        // auto makes a copy, so the edit reaches the simulated
                                        // instrument only through setCurrentPreset.
                                        auto preset = d.currentPreset();
                                        preset.value[32] = 13 * 256; // LFO Dest1: Filter Freq
                                        d.setCurrentPreset (preset, d.currentVersion());
                                    },
                                    {} });
    // The rows take their values from the rig's Sound, so the instrument must have been read
    // before they are built.
    ASSERT_TRUE (rig.waitUntilRead());
    for (bool full : { true, false })
    {
        DestinationTrack row (&rig.processor(), "Dest 1", rig.model().getSound(), 1, {}, full, 0.25f);
        row.setParameterIds (Preset_LfoDepth1, Preset_LfoDest1);
        row.setHue (7);
        Backdrop view (row);
        view.setSize (320, 40);
        // The ticks come after the identifiers are set and before the picture is taken, so the row
        // can pick up the preset's values first.
        rig.tick (2);
        expectMatchesGolden (view, 320, 40, full ? "ArdelonDestinationRowFull" : "ArdelonDestinationRowCompact");
    }
}
