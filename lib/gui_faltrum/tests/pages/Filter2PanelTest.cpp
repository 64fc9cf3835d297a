// The FILTER (BASE-WIDTH) page on the rig's sound: conversions both ways, the band-pass drag, the
// modulation bars, the right click and the layout.

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/Filter2Panel.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/MenuRunner.h"
#include "synth/SynthTestSupport.h"

#include <gtest/gtest.h>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// The rig's sound, the panel and the modulation calls share this index, so they all refer to the
// same sound.
constexpr int track = 0;

// The rig is declared before the panel, which is built from the rig's processor and sound: members
// are constructed in that order and destroyed in reverse, so the panel goes first.
struct Page
{
    // The timer is stopped so that the modulation bars move when a test calls timerCallback()
    // itself, not at a moment the test can't foresee.
    Page() : rig (startedFaltrumRig()), page (rig->processor(), rig->sound (track), track)
    {
        page.setParameterIds();
        page.stopTimer();
        page.setSize (128, 200);
        rig->tick();
    }
    Sound& sound() { return rig->sound (track); }
    // The value is in the sound's units, 256 to one step of the control. The tick afterwards lets
    // the page take up the change before a test reads it.
    void fromDevice (const juce::Identifier& id, int v)
    {
        sound().takeValueFromMachine (id, v, false);
        rig->tick();
    }
    // Take `from` before the action under test, so that an equal value written earlier can't
    // satisfy the wait.
    bool received (std::size_t from, const juce::Identifier& id, int v)
    {
        int number = -1;
        EXPECT_TRUE (sound().getTransmitNumber (id, number));
        return rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == number && w.value == v; });
    }
    std::unique_ptr<FaltrumEditorRig> rig;
    Filter2Panel page;
};
} // namespace

TEST (Filter2Panel, ValuesShownWrittenAndDragged)
{
    Page f;
    auto& p = f.page;
    // 30 << 8 is 7680; the page divides by 256 and shows 30 on the box, the bar and the graph's
    // first node.
    f.fromDevice (Sound_Filter2Base, 30 << 8);
    EXPECT_EQ (p.base.getValue(), 30);
    EXPECT_EQ (p.baseBar.value, 30);
    EXPECT_EQ (p.graph.nodes[0].x, 30);
    f.fromDevice (Sound_Filter2Width, 50 << 8);
    EXPECT_EQ (p.width.getValue(), 50);
    EXPECT_EQ (p.widthBar.value, 50);
    EXPECT_EQ (p.graph.bandwidth, 50);
    const int upper = p.graph.nodes[1].x;
    EXPECT_GT (upper, 30 + 12) << "the width handle follows";
    // 1 << 20 would be 4096 in the control's units, so both the box and the graph must stop at
    // 127.
    f.fromDevice (Sound_Filter2Width, 1 << 20); // hostile: held at the end
    EXPECT_EQ (p.width.getValue(), 127);
    EXPECT_EQ (p.graph.bandwidth, 127);

    auto from = f.rig->numRealtimeWrites();
    p.base.setValue (20, juce::sendNotificationSync);
    EXPECT_TRUE (f.received (from, Sound_Filter2Base, 20 << 8));
    EXPECT_EQ (p.graph.nodes[0].x, 20);
    from = f.rig->numRealtimeWrites();
    p.width.setValue (10, juce::sendNotificationSync);
    EXPECT_TRUE (f.received (from, Sound_Filter2Width, 10 << 8));
    EXPECT_EQ (p.graph.bandwidth, 10);

    // A drag writes both, the width clamped to 0..127.
    for (const auto& [bandwidth, written] : { std::pair<int, int> { 300, 127 }, { -20, 0 }, { 64, 64 } })
    {
        SCOPED_TRACE (bandwidth);
        // Setting the graph's fields and calling sourceUpdated() stands in for the drag. A
        // bandwidth of 300 must be stored as 127 << 8 = 32512 and one of -20 as 0, while the base
        // stays at 45 << 8.
        p.graph.nodes[0].x = 45;
        p.graph.bandwidth = bandwidth;
        from = f.rig->numRealtimeWrites();
        p.sourceUpdated (p.graph);
        EXPECT_EQ (valueOf (f.sound(), Sound_Filter2Base), 45 << 8);
        EXPECT_EQ (valueOf (f.sound(), Sound_Filter2Width), written << 8);
        EXPECT_EQ (p.width.getValue(), written);
        EXPECT_EQ (p.base.getValue(), 45);
        EXPECT_TRUE (f.received (from, Sound_Filter2Width, written << 8));
    }

    int d = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_Filter2Width, d));
    // The default is stored in the sound's units, so it is shifted down to match the slider's.
    EXPECT_EQ (p.width.getDoubleClickReturnValue(), d >> 8);
}

TEST (Filter2Panel, ModulationRightClickAndLayout)
{
    Page f;
    auto& p = f.page;
    // Number 62 belongs to the base bar and 63 to the width bar. A range runs between zero and the
    // amount, so -0.5 becomes the start with the end at 0, and 0.25 becomes the end.
    f.rig->modulate (track, 62, -0.5f);
    f.rig->modulate (track, 63, 0.25f);
    p.timerCallback();
    EXPECT_EQ (p.baseBar.modulationStart, -0.5f);
    EXPECT_EQ (p.baseBar.modulationEnd, 0.0f);
    EXPECT_EQ (p.widthBar.modulationEnd, 0.25f);

    // controlAt() takes screen positions and gives a null identifier where no parameter's menu
    // applies, as over the graph and the heading.
    EXPECT_EQ (p.controlAt (p.base.getScreenBounds().getCentre()), Sound_Filter2Base);
    EXPECT_EQ (p.controlAt (p.width.getScreenBounds().getCentre()), Sound_Filter2Width);
    EXPECT_TRUE (p.controlAt (p.graph.getScreenBounds().getCentre()).isNull());
    EXPECT_TRUE (p.controlAt (p.heading.getScreenBounds().getCentre()).isNull());

    int shown = 0;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            ++shown;
            EXPECT_EQ (menuTexts (m).size(), 9);
            // Answering with this result acts as if the user had picked the reset entry.
            return ModulationPopupMenu::resetResult;
        });
    int d = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_Filter2Base, d));
    // The starting value must differ from the default, or the reset would prove nothing: 256 if
    // the default is 0, otherwise 0.
    f.fromDevice (Sound_Filter2Base, d == 0 ? 256 : 0);
    const auto now = juce::Time::getCurrentTime();
    const auto at = p.getLocalPoint (&p.base, p.base.getLocalBounds().getCentre()).toFloat();
    // The event goes to the page but names the base box as its origin, so the position is first
    // converted to the page's coordinates.
    p.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::rightButtonModifier,
                                   juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &p, &p.base, now, at, now, 1, false));
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (valueOf (f.sound(), Sound_Filter2Base), d);

    const std::pair<juce::Component*, R> cells[] = {
        { &p.heading, R (8, 8, 112, 20) },   { &p.baseLabel, R (8, 152, 56, 12) },   { &p.base, R (8, 164, 56, 16) },
        { &p.baseBar, R (22, 180, 28, 8) },  { &p.widthLabel, R (64, 152, 56, 12) }, { &p.width, R (64, 164, 56, 16) },
        { &p.widthBar, R (78, 180, 28, 8) }, { &p.graph, R (12, 32, 104, 116) },
    };
    for (const auto& [c, expected] : cells)
        EXPECT_EQ (c->getBounds(), expected) << c->getBounds().toString() << " for " << expected.toString();
    EXPECT_EQ (p.heading.findColour (SmallLabel::textColourId), houseLookAndFeel().getHueShades (11).bright);
    EXPECT_EQ (p.base.getTooltip(), "Sets the base frequency of the bandpass");
    p.setHue (3);
    const auto fills = RenderHarness::recordComponent (p).fills();
    ASSERT_FALSE (fills.empty());
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (8, 8, 112, 184));
    EXPECT_EQ (fills[0].colour, houseLookAndFeel().getHueShades (3).darkest);
    // Both sizes are too small for the normal layout; no child may end up with a negative width or
    // height.
    for (const auto& size : { juce::Point<int> (40, 60), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}

TEST (Filter2Panel, Picture)
{
    Page f;
    auto& p = f.page;
    p.setHue (14);
    f.sound().takeValueFromMachine (Sound_Filter2Base, 40 << 8, false);
    f.sound().takeValueFromMachine (Sound_Filter2Width, 30 << 8, false);
    f.rig->tick();
    f.rig->modulate (track, 62, 0.3f);
    p.timerCallback();
    const auto shot = RenderHarness::snapshot (p, 128, 200);
    // The snapshot is laid over an opaque window colour, so transparent parts of the page are
    // compared against a fixed background.
    juce::Image image (juce::Image::ARGB, 128, 200, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2b2b2b));
        g.drawImageAt (shot, 0, 0);
    }
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumFilter2Panel"), outputFile ("FaltrumFilter2Panel"));
    EXPECT_TRUE (result.matches) << result.message;
}
