// The filter section on the rig: type and bypass from the one mode value, what the bypass button,
// the selector, the graph handle and the knobs write, which clicks open the menu, the layout and
// hostile values from the instrument.
#include "gui_ardelon/FilterPanel.h"

#include "ControlsTestSupport.h"
#include "ToneTestSupport.h"

#include "gui_harness/RenderHarness.h"

using namespace Ardelon;
using tonetest::ToneRig;

namespace
{
// Members initialise in declaration order, so the rig must stay above the panel: the panel is
// built from the rig's processor and sound, and is destroyed before them.
struct FilterFixture
{
    // The prepare function edits the preset before the processor reads it, so a test can start
    // from a chosen mode. The constructor cannot fail a test itself, which is why each test
    // asserts rig.ready first.
    explicit FilterFixture (std::function<void (SimArdelon::Preset&)> prepare = {})
        : rig (std::move (prepare)), panel (rig.rig.processor(), rig.sound())
    {
        // The ids go by position, resonance before frequency; a swapped pair would tie a knob to
        // the wrong parameter.
        panel.setParameterIds (Preset_FilterResonance, Preset_FilterFrequency, Preset_EnvFilterDepth, Preset_LfoFilterDepth,
                               Preset_FilterMode, Preset_FilterFrequencyPan, Preset_FilterDirt);
        // An active panel is expected to show this hue again, while a bypassed one shows 9.
        panel.setHue (11);
        panel.setBounds (0, 0, 400, 200);
        // Polls run here so that the panel has taken up the prepared values before a test looks at
        // it.
        rig.rig.tick (2);
    }
    ToneRig rig;
    FilterPanel panel;
};
} // namespace

TEST (FilterPanel, TheModeValuePacksTypeAndBypass)
{
    FilterFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    // The shown value is type * 2, plus 1 when the filter is active. So 7 is type 3 active, 6 is
    // type 3 bypassed, and 0 is type 0 bypassed. Bypassed rows expect graph type 7 whatever the
    // real type is.
    const struct
    {
        int shown, type;
        bool bypassed;
        int graphType, panelHue, buttonHue;
    } cases[] = {
        { 7, 3, false, 3, 11, 11 }, { 6, 3, true, 7, 9, 0 },    { 13, 6, false, 6, 11, 11 },
        { 0, 0, true, 7, 9, 0 },    { 9, 4, false, 4, 11, 11 },
    };
    for (const auto& c : cases)
    {
        // The raw value is the shown one times 256, so 7 arrives as 1792.
        f.rig.fromInstrument (Preset_FilterMode, c.shown * 256);
        EXPECT_EQ (p.getFilterState().type, c.type) << c.shown;
        EXPECT_EQ (p.getFilterState().bypassed, c.bypassed) << c.shown;
        EXPECT_EQ (p.selector.getFilterType(), c.type) << c.shown;
        // Exactly the button of the current type is lit, and it stays lit in bypass, so the type
        // remains visible.
        for (int i = 0; i < p.selector.getNumButtons(); ++i)
            EXPECT_EQ (p.selector.getButton (i).getToggleState(), i == c.type) << c.shown << " button " << i;
        EXPECT_EQ (p.bypass.getToggleState(), c.bypassed) << c.shown;
        EXPECT_EQ (p.graph.filterType, c.graphType) << c.shown;
        EXPECT_EQ (p.graph.isEnabled(), !c.bypassed) << c.shown;
        EXPECT_EQ (p.hue, c.panelHue) << c.shown;
        EXPECT_EQ (p.dirt.hue, c.panelHue) << c.shown;
        EXPECT_EQ (p.bypass.hue, c.buttonHue) << c.shown;
    }
}

TEST (FilterPanel, BypassAndTypeClicksWriteTheModeValue)
{
    // 9 is 4 * 2 + 1; clearing the lowest bit gives the 8 that the first click must write.
    FilterFixture f ([] (SimArdelon::Preset& preset) { preset.value[12] = 9 * 256; }); // type 4, active
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    ASSERT_EQ (p.getFilterState().type, 4);

    // The mark is taken before the click, because written() returns the first matching item from
    // there on and would otherwise find an older one.
    auto from = f.rig.settledWrites();
    p.bypass.triggerClick();
    // triggerClick only posts the click. written() pumps the message loop until the value arrives,
    // so the state checks have to follow it.
    EXPECT_EQ (f.rig.written (from, Preset_FilterMode), std::optional<int> (8 * 256));
    EXPECT_TRUE (p.getFilterState().bypassed);
    EXPECT_EQ (p.hue, 9);

    from = f.rig.settledWrites();
    p.bypass.triggerClick();
    EXPECT_EQ (f.rig.written (from, Preset_FilterMode), std::optional<int> (9 * 256));
    EXPECT_FALSE (p.getFilterState().bypassed);

    // Type 2 chosen while bypassed: shown 4, still bypassed.
    p.bypass.triggerClick();
    // No written() call pumps the loop for this click, so the wait does. The mark taken next then
    // lies behind the bypass write, and only the type click can satisfy the check.
    EXPECT_TRUE (tltest::waitUntil ([&] { return p.getFilterState().bypassed; }));
    from = f.rig.settledWrites();
    p.selector.getButton (2).triggerClick();
    EXPECT_EQ (f.rig.written (from, Preset_FilterMode), std::optional<int> (4 * 256));
    EXPECT_TRUE (p.getFilterState().bypassed);
    EXPECT_EQ (p.graph.filterType, FilterPanel::bypassedGraphType);
}

TEST (FilterPanel, TheGraphAndTheKnobsMoveEachOther)
{
    FilterFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;

    // The Frequency knob moves the cutoff at once, before the preset answers.
    p.frequency.setValue (12800.0, juce::sendNotificationSync);
    // The knob holds the raw value and the graph holds raw / 256, so 12800 becomes 50. The
    // synchronous notification has run before setValue returns, so no tick is needed.
    EXPECT_FLOAT_EQ (p.graph.frequency, 50.0f);
    p.resonance.setValue (6400.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.graph.resonance, 25.0f);

    // A drag of the handle writes both, truncated.
    const auto from = f.rig.settledWrites();
    p.graph.frequency = 64.7f;
    p.graph.resonance = 30.2f;
    // Setting the two fields notifies nobody. The change message is delivered later by the message
    // loop, which written() pumps, so both fields are already in place by then.
    p.graph.sendChangeMessage();
    // 64.7 * 256 is about 16563.2 and is written as 16563; 30.2 * 256 is about 7731.2 and is
    // written as 7731.
    EXPECT_EQ (f.rig.written (from, Preset_FilterFrequency), std::optional<int> ((int) (64.7f * 256.0)));
    EXPECT_EQ (f.rig.written (from, Preset_FilterResonance), std::optional<int> ((int) (30.2f * 256.0)));
    EXPECT_EQ ((int) p.frequency.getValue(), (int) (64.7f * 256.0));

    // Values from the instrument reach the knobs and the graph.
    f.rig.fromInstrument (Preset_FilterFrequency, 25600);
    EXPECT_EQ (p.frequency.getValue(), 25600.0);
    EXPECT_FLOAT_EQ (p.graph.frequency, 100.0f);
    f.rig.fromInstrument (Preset_EnvFilterDepth, 16384 + 640);
    // The depth is centred on raw 16384, so 16384 + 640 shows as 640.
    EXPECT_EQ (p.envDepth.fineValue, 640.0);
    f.rig.fromInstrument (Preset_FilterDirt, 40 * 256);
    // Dirt holds the shown value, not the raw one as Frequency does: 40 * 256 arrives as 40.
    EXPECT_EQ (p.dirt.getValue(), 40.0);

    // Two scalings are covered. The centred knobs add 16384, so -16384 gives 0 and 1000 gives
    // 17384; Dirt multiplies by 256, so 100 gives 25600.
    const struct
    {
        BaseKnob* knob;
        const juce::Identifier* id;
        double value;
        int raw;
    } writes[] = { { &p.lfoDepth, &Preset_LfoFilterDepth, -16384.0, 0 },
                   { &p.frequencyPan, &Preset_FilterFrequencyPan, 1000.0, 17384 },
                   { &p.dirt, &Preset_FilterDirt, 100.0, 25600 } };
    for (const auto& w : writes)
    {
        const auto at = f.rig.settledWrites();
        w.knob->setValue (w.value, juce::sendNotificationSync);
        EXPECT_EQ (f.rig.written (at, *w.id), std::optional<int> (w.raw)) << w.id->toString();
    }
}

TEST (FilterPanel, MenusOpenOnKnobsAndTheSelectorOnly)
{
    FilterFixture f ([] (SimArdelon::Preset& preset) { preset.value[12] = 6 * 256; });
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    tonetest::ResetAnsweringMenus menus;
    // The panel's own handler is called with events that originate on its children, so the choice
    // depends on the event's component and button. The first three fail on the component, the
    // fourth on the left button.
    p.mouseDown (mouseEventOn (p.graph, { 20.0f, 20.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.bypass, { 5.0f, 5.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.heading, { 5.0f, 5.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.frequency, { 5.0f, 5.0f }, leftButton()));
    EXPECT_EQ (menus.shown, 0);

    // The selector's menu is the filter mode's: its reset writes the mode's default.
    int defaultMode = 0;
    // The default is asked of the model, so the test does not depend on its number.
    ASSERT_TRUE (f.rig.sound().getDefaultValue (Preset_FilterMode, defaultMode));
    const auto from = f.rig.settledWrites();
    p.mouseDown (mouseEventOn (p.selector, { 5.0f, 5.0f }, rightButton()));
    EXPECT_EQ (menus.shown, 1);
    EXPECT_EQ (f.rig.written (from, Preset_FilterMode), std::optional<int> (defaultMode));

    for (BaseKnob* knob :
         std::initializer_list<BaseKnob*> { &p.frequency, &p.resonance, &p.envDepth, &p.lfoDepth, &p.frequencyPan, &p.dirt })
        p.mouseDown (mouseEventOn (*knob, { 10.0f, 10.0f }, rightButton()));
    // The counter runs on from the selector's menu: 1 plus one for each of the six knobs.
    EXPECT_EQ (menus.shown, 7);
}

TEST (FilterPanel, LayoutOfTheSection)
{
    FilterFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    const int W = 400, H = 200;
    using R = juce::Rectangle<int>;
    // The right column is measured from the right edge and the middle takes what is left. At W =
    // 400 the selector spans 164 to 270, where the bypass button begins, and both the button and
    // the graph end at 300.
    const std::pair<juce::Component*, R> cases[] = {
        { &p.frequencyLabel, R (8, 8, 64, 16) },      { &p.frequency, R (8, 24, 64, 54) },
        { &p.resonanceLabel, R (72, 8, 64, 16) },     { &p.resonance, R (72, 24, 64, 54) },
        { &p.dirtLabel, R (8, 88, 64, 16) },          { &p.dirt, R (8, 104, 64, 52) },
        { &p.frequencyPanLabel, R (72, 88, 64, 16) }, { &p.frequencyPan, R (72, 104, 64, 54) },
        { &p.envDepthLabel, R (W - 72, 8, 64, 16) },  { &p.envDepth, R (W - 72, 24, 64, 54) },
        { &p.lfoDepthLabel, R (W - 72, 88, 64, 16) }, { &p.lfoDepth, R (W - 72, 104, 64, 54) },
        { &p.heading, R (156, 16, W - 248, 12) },     { &p.selector, R (164, 32, W - 294, 20) },
        { &p.bypass, R (W - 130, 32, 30, 20) },       { &p.graph, R (164, 60, W - 264, H - 88) },
    };
    for (const auto& [c, r] : cases)
        EXPECT_EQ (c->getBounds(), r) << c->getName() << " " << c->getBounds().toString();

    // Smaller than the table holds for: nothing below zero, Dirt keeps 52.
    p.setBounds (0, 0, 150, 90);
    // At a width of 150 the selector's W - 294 would come to -144, so the subtraction must not
    // reach a child as a negative size.
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
    EXPECT_EQ (p.dirt.getHeight(), 52);
}

TEST (FilterPanel, HostileValuesSelectNothingAndWriteNothing)
{
    FilterFixture f ([] (SimArdelon::Preset& preset) { preset.value[12] = 5 * 256; });
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    const auto from = f.rig.settledWrites();
    // Shown 14 gives type 7, one past the 6 that 13 gives. For -256 the shown value is -1, and
    // halving that truncates to 0, which would pass for a real type unless negatives are refused
    // before the division.
    for (int raw : { 255 * 256, -256, 32767, -32768, 14 * 256 })
        p.onDataChanged (&f.rig.sound(), Preset_FilterMode, raw);
    // Shown 5 at the start was type 2, and it must survive all five values.
    EXPECT_EQ (p.getFilterState().type, 2);
    EXPECT_TRUE (p.getFilterState().type >= 0 && p.getFilterState().type < FilterPanel::numFilterTypes);
    for (const auto* id : { &Preset_FilterFrequency, &Preset_FilterResonance, &Preset_EnvFilterDepth, &Preset_LfoFilterDepth,
                            &Preset_FilterFrequencyPan, &Preset_FilterDirt })
        for (int raw : { 32767, -32768 })
            p.onDataChanged (&f.rig.sound(), *id, raw);
    // The timer and a paint run on the extreme values too, since both use what onDataChanged
    // stored.
    p.timerCallback();
    EXPECT_TRUE (RenderHarness::snapshot (p, 400, 200).isValid());
    // An equal count means that no value was echoed back to the instrument, neither by the mode
    // nor by the six knobs.
    EXPECT_EQ (f.rig.settledWrites(), from);
}

TEST (FilterPanel, Pictures)
{
    // Mode 1 is type 0 active, and mode 8 is type 4 bypassed.
    for (const auto& [name, mode] : { std::pair<const char*, int> { "filter_panel_active", 1 }, { "filter_panel_bypassed", 8 } })
    {
        // The init capture gives the lambda a plain copy, as a structured binding cannot be
        // captured directly before C++20.
        FilterFixture f (
            [m = mode] (SimArdelon::Preset& preset)
            {
                preset.value[12] = (std::int16_t) (m * 256);
                preset.value[13] = 20000;
                preset.value[15] = 60 * 256;
                preset.value[16] = 30 * 256;
                preset.value[20] = 16384 + 3000;
            });
        ASSERT_TRUE (f.rig.ready);
        f.panel.setBounds (0, 0, 560, 200); // wide enough for the selector's glyphs
        const auto image = RenderHarness::snapshot (f.panel, 560, 200);
        const juce::File out (TL_GUI_OUTPUT_DIR);
        // The folder has to exist before the comparison, whose difference picture is to go there.
        out.createDirectory();
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                              out.getChildFile (juce::String (name) + "_diff.png"), 40, 0.03f);
        EXPECT_TRUE (result.matches) << name << ": " << result.message;
    }
}
