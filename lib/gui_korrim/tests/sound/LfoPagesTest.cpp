// Both LFO pages on the simulated drum machine: the effect's and a track's.
#include "EditorTestEnvironment.h"

#include "gui_korrim/LfoPanels.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimSoundShowcase.h"

namespace tltest
{
using namespace Korrim;

namespace
{
// The result of getValue is dropped. The odd start value takes its place: a read that leaves v
// untouched returns -99999, which matches no expected device value, whereas a start value of 0
// could pass for a real one.
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}

void settle() { EXPECT_TRUE (tltest::deliverPostedMessages()); }

// The showcase is applied to the simulated device and not to the model, so what the tests read on
// a page has travelled the same way as an instrument's values.
std::unique_ptr<KorrimEditorRig> showcaseRig()
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applySoundShowcase (d); };
    return startedRig (std::move (options));
}

/** One page of each kind, bound as the editor binds it, on the sound showcase. */
struct LfoFixture
{
    explicit LfoFixture (bool trackPage)
        : rig (showcaseRig()),
          object (trackPage ? static_cast<MachineDataObject*> (&rig->model().getKit().getSound (SimKorrim::SoundShowcase::track))
                            : rig->model().getKit().getTrackDataObject (12))
    {
        if (trackPage)
        {
            // The constructor arguments must agree with the object chosen above: the track page
            // gets the showcase track's sound and its index, the effect page the data object of
            // track 12 and the number 12.
            page = std::make_unique<LfoPanel> (rig->processor(), object, SimKorrim::SoundShowcase::track);
            // The identifiers go by position: speed, multiplier, fade, trigger, start, waveform,
            // destination, depth. They share one type, so two swapped arguments would still
            // compile and bind a knob to the wrong parameter.
            page->setParameterIds (Sound_LfoSpeed, Sound_LfoMult, Sound_LfoFade, Sound_LfoTrig, Sound_LfoStart, Sound_LfoWaveform,
                                   Sound_LfoDest, Sound_LfoDepth);
            // The rectangles in LayoutsAtTheirSizes hold for this size. The rightmost knob there
            // ends at 596 + 72 = 668, which leaves 8 pixels of margin.
            page->setSize (676, 126);
        }
        else
        {
            page = std::make_unique<LfoFxPanel> (rig->processor(), object, 12);
            page->setParameterIds (FX_LfoSpeed, FX_LfoMult, FX_LfoFade, FX_LfoTrig, FX_LfoStart, FX_LfoWaveform, FX_LfoDest, FX_LfoDepth);
            page->setSize (380, 244);
        }
        // RenderWithTheInstrumentsValues looks up the shades of hue 12 by number, so the two must
        // change together.
        page->setHue (12);
        // The poll carries the model's values into the newly bound page, so a test can read the
        // widgets as soon as the fixture exists.
        rig->tick();
    }
    // The order of these members matters. The object pointer is taken from the rig's model, and
    // the page uses both, so the rig is built first and, in reverse order, destroyed last.
    std::unique_ptr<KorrimEditorRig> rig;
    MachineDataObject* object;
    std::unique_ptr<LfoPage> page;
};

// A failure is reported at the line inside this helper, so the text names the widget and spells
// out both rectangles.
void expectBounds (const juce::Component& c, juce::Rectangle<int> r, const char* what)
{
    EXPECT_EQ (c.getBounds(), r) << what << ": " << c.getBounds().toString() << " vs " << r.toString();
}

// Bit i stands for button i, so button 2 alone gives 1 << 2 = 4. Comparing the whole mask also
// catches two lit buttons or none, which selectedIndex would not reveal.
int litTriggerButtons (LfoPage& p)
{
    int mask = 0;
    for (int i = 0; i < p.triggerSelector.getNumButtons(); ++i)
        if (p.triggerSelector.getButton (i)->getToggleState())
            mask |= 1 << i;
    return mask;
}
} // namespace

TEST (LfoPages, MultiplierTextsAndIcons)
{
    // Values 0 to 11 are the synced factors and 12 to 23 repeat the same factors unsynced. Each
    // step doubles: 4 gives 2^4 = 16, 10 gives 1024, shown as "1k", and 22 gives the same text
    // because 22 - 12 = 10.
    const struct
    {
        int value;
        const char* text;
        bool synced;
    } cases[] = { { 0, "1", true },   { 4, "16", true },  { 9, "512", true },  { 10, "1k", true },
                  { 11, "2k", true }, { 12, "1", false }, { 22, "1k", false }, { 23, "2k", false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (LfoPage::multiplierText (c.value), c.text) << c.value;
        EXPECT_EQ (LfoPage::multiplierIsSynced (c.value), c.synced) << c.value;
    }
    // The cross is two strokes, the dot a small disc: they differ in area.
    EXPECT_GT (LfoPage::multiplierIcon (10).getBounds().getWidth(), LfoPage::multiplierIcon (22).getBounds().getWidth());
}

TEST (LfoPages, InstrumentValuesReachKnobsSelectorsAndDisplay)
{
    for (const bool trackPage : { false, true })
    {
        SCOPED_TRACE (trackPage ? "track" : "effect");
        // A new rig for each page kind keeps the values pushed into one page from reaching the
        // other.
        LfoFixture f (trackPage);
        auto& p = *f.page;
        // The showcase's values (see applySoundShowcase).
        EXPECT_EQ (p.speedKnob.getValue(), trackPage ? 20 : -10);
        EXPECT_EQ (p.multiplierKnob.getValue(), trackPage ? 14 : 3);
        EXPECT_EQ (p.fadeSlider.getValue(), trackPage ? -16 : 12);
        EXPECT_EQ (p.startKnob.getValue(), trackPage ? 32 : 64);
        // The graph holds its own copy of the start phase, waveform and trigger mode, so each is
        // checked beside the widget that shows the same value.
        EXPECT_EQ (p.display.graph.startPhase, trackPage ? 32 : 64);
        EXPECT_EQ (p.waveformSelector.getWaveform(), trackPage ? 1 : 2);
        EXPECT_EQ (p.display.graph.waveform, trackPage ? 1 : 2);
        EXPECT_EQ (p.triggerSelector.selectedIndex, trackPage ? 1 : 2);
        // The mask is 1 << index: trigger 1 on the track gives 2, trigger 2 on the effect gives 4.
        EXPECT_EQ (litTriggerButtons (p), trackPage ? 2 : 4);
        EXPECT_EQ (p.display.graph.triggerMode, trackPage ? 1 : 2);
        EXPECT_DOUBLE_EQ (p.depthKnob.getValue(), trackPage ? 16384 + 3000 : 16384 - 4000);
        // Both maxima lie just below 32768. Since an edited depth is truncated to a whole number,
        // the top of the range writes 32767 on the track page and 32762 on the effect page.
        EXPECT_DOUBLE_EQ (p.depthKnob.getMaximum(), trackPage ? 32767.9744 : 32762.88);

        // The depth is unshifted around 16384.
        p.onDataChanged (f.object, p.depthId, 16384);
        EXPECT_EQ (p.depthKnob.fineLabel.getText(), "0.00");
        // The depth knob carries a tooltip on the track page and none on the effect page.
        EXPECT_EQ (p.depthKnob.getTooltip().isNotEmpty(), trackPage);

        // Trigger and waveform values the buttons do not have are clamped before they index them.
        const struct
        {
            // The index is the device value shifted right by 8, then limited to 0..4 for the
            // trigger and 0..6 for the waveform. 9 << 8 is index 9 and ends at 4 and 6, the
            // negative value ends at 0, and 0x7fff is index 127. The last case, 3, is in range and
            // shows that the page still follows normal values after the clamped ones.
            int device, trigger, waveform;
        } clamps[] = { { 9 << 8, 4, 6 }, { -(3 << 8), 0, 0 }, { 0x7fff, 4, 6 }, { 3 << 8, 3, 3 } };
        for (const auto& c : clamps)
        {
            // The values are handed straight to the page's callback, so out-of-range numbers reach
            // it without passing through the model first.
            p.onDataChanged (f.object, p.triggerId, c.device);
            p.onDataChanged (f.object, p.waveformId, c.device);
            EXPECT_EQ (p.triggerSelector.selectedIndex, c.trigger) << c.device;
            EXPECT_EQ (litTriggerButtons (p), 1 << c.trigger) << c.device;
            EXPECT_EQ (p.display.graph.triggerMode, c.trigger) << c.device;
            EXPECT_EQ (p.waveformSelector.getWaveform(), c.waveform) << c.device;
            EXPECT_EQ (p.display.graph.waveform, c.waveform) << c.device;
        }
    }
}

TEST (LfoPages, EditsWriteTheirDeviceValues)
{
    for (const bool trackPage : { false, true })
    {
        SCOPED_TRACE (trackPage ? "track" : "effect");
        LfoFixture f (trackPage);
        auto& p = *f.page;
        // Speed and fade are bipolar and stored as (value + 64) << 8 after truncation: 63.7
        // becomes 127 and writes 127 * 256 = 32512, and -1 becomes 63 and writes 16128. Multiplier
        // and start are shifted without an offset. Depth is truncated but neither shifted nor
        // offset, so 20000.99 writes 20000.
        const struct
        {
            BaseKnob* knob;
            double value;
            const juce::Identifier* id;
            int device;
        } cases[] = {
            { &p.speedKnob, -64, &p.speedId, 0 },        { &p.speedKnob, 63.7, &p.speedId, 32512 },
            { &p.fadeSlider, -1, &p.fadeId, 16128 },     { &p.multiplierKnob, 22, &p.multiplierId, 22 << 8 },
            { &p.startKnob, 100, &p.startId, 100 << 8 }, { &p.depthKnob, 20000.99, &p.depthId, 20000 },
            { &p.depthKnob, 0, &p.depthId, 0 },
        };
        for (const auto& c : cases)
        {
            // Calling the handler directly leaves the knob itself unmoved, so the test covers the
            // page's conversion and not the knob's own range or step.
            p.knobValueChanged (*c.knob, c.value);
            EXPECT_EQ (valueOf (*f.object, *c.id), c.device) << c.id->toString() << " " << c.value;
            // An edit lights its knob fully; the timer callback fades it later.
            EXPECT_FLOAT_EQ (c.knob->highlight, 1.0f);
        }
        EXPECT_EQ (p.display.graph.startPhase, 100) << "the start phase redraws the display at once";

        // Double-click values from the registered defaults: depth unshifted, speed and fade bipolar.
        int depthDefault = 0, speedDefault = 0, fadeDefault = 0;
        // These are assertions because the expected values below are computed from the defaults.
        // With a missing default the bipolar ones would be worked out from 0 and come out as -64.
        ASSERT_TRUE (f.object->getDefaultValue (p.depthId, depthDefault));
        ASSERT_TRUE (f.object->getDefaultValue (p.speedId, speedDefault));
        ASSERT_TRUE (f.object->getDefaultValue (p.fadeId, fadeDefault));
        EXPECT_DOUBLE_EQ (p.depthKnob.getDoubleClickReturnValue(), depthDefault);
        // This is the inverse of the write conversion: a default of 64 << 8 would return the knob
        // to 0.
        EXPECT_DOUBLE_EQ (p.speedKnob.getDoubleClickReturnValue(), (speedDefault >> 8) - 64);
        EXPECT_DOUBLE_EQ (p.fadeSlider.getDoubleClickReturnValue(), (fadeDefault >> 8) - 64);
    }
}

TEST (LfoPages, OnlyTheTrackPageRedrawsItsDisplayBeforeTheEcho)
{
    for (const bool trackPage : { false, true })
    {
        SCOPED_TRACE (trackPage ? "track" : "effect");
        LfoFixture f (trackPage);
        auto& p = *f.page;
        // The showcase sets waveform and trigger to 1 on the track and 2 on the effect. Both
        // differ from the 5 and 3 clicked below, so an early redraw cannot go unnoticed.
        const int waveformBefore = p.display.graph.waveform, triggerBefore = p.display.graph.triggerMode;
        p.waveformSelector.buttonClicked (&p.waveformSelector.getButton (5));
        p.triggerSelector.buttonClicked (p.triggerSelector.getButton (3));
        // Posted messages are delivered but the rig is not ticked. This separates what the click
        // itself causes from what the echo causes.
        settle();
        EXPECT_EQ (valueOf (*f.object, p.waveformId), 5 << 8) << "written at once";
        EXPECT_EQ (valueOf (*f.object, p.triggerId), 3 << 8);
        EXPECT_EQ (p.display.graph.waveform, trackPage ? 5 : waveformBefore);
        EXPECT_EQ (p.display.graph.triggerMode, trackPage ? 3 : triggerBefore);
        f.rig->tick(); // the echo
        EXPECT_EQ (p.display.graph.waveform, 5);
        EXPECT_EQ (p.display.graph.triggerMode, 3);
    }
}

TEST (LfoPages, LayoutsAtTheirSizes)
{
    {
        // Each page has its own block, so the first rig is gone before the second one starts.
        LfoFixture f (false);
        auto& p = *f.page;
        expectBounds (p.waveformSelector, { 16, 4, 172, 20 }, "waveform");
        expectBounds (p.triggerSelector, { 8, 132, 178, 20 }, "trigger");
        expectBounds (p.display, { 16, 32, 172, 92 }, "display");
        expectBounds (p.fadeSlider, { 282, 24, 90, 55 }, "fade");
        expectBounds (p.startKnob, { 201, 24, 86, 54 }, "start");
        expectBounds (p.multiplierLabel, { 282, 88, 90, 20 }, "multiplier label");
        expectBounds (p.multiplierKnob, { 282, 108, 90, 56 }, "multiplier");
        expectBounds (p.speedKnob, { 201, 108, 86, 54 }, "speed");
        // The destination column is 296 wide from x = 8, so the depth column begins at 304.
        expectBounds (p.destinationLabel, { 8, 164, 296, 20 }, "destination label");
        expectBounds (p.destinationBox, { 8, 192, 296, 28 }, "destination");
        expectBounds (p.depthLabel, { 304, 164, 54, 20 }, "depth label");
        expectBounds (p.depthKnob, { 304, 184, 54, 52 }, "depth");
    }
    {
        LfoFixture f (true);
        auto& p = *f.page;
        expectBounds (p.waveformSelector, { 8, 8, 168, 20 }, "waveform");
        expectBounds (p.display, { 16, 36, 152, 50 }, "display");
        expectBounds (p.triggerSelector, { 8, 94, 168, 24 }, "trigger");
        expectBounds (p.destinationLabel, { 184, 20, 124, 20 }, "destination label");
        expectBounds (p.destinationBox, { 186, 51, 120, 28 }, "destination");
        // From here the knobs stand 72 pixels apart: 308, 380, 452, 524 and 596.
        expectBounds (p.depthKnob, { 308, 40, 72, 56 }, "depth");
        // The label is 80 wide over a 72 wide knob and so reaches 4 pixels past it on either side.
        expectBounds (p.startLabel, { 376, 20, 80, 20 }, "start label");
        expectBounds (p.startKnob, { 380, 40, 72, 56 }, "start");
        expectBounds (p.fadeSlider, { 452, 40, 72, 56 }, "fade");
        expectBounds (p.multiplierKnob, { 524, 40, 72, 56 }, "multiplier");
        expectBounds (p.speedKnob, { 596, 40, 72, 54 }, "speed");
        EXPECT_EQ (p.speedKnob.sizeMode, 1);
    }
}

TEST (LfoPages, RightClickTargetsAndMenus)
{
    for (const bool trackPage : { false, true })
    {
        SCOPED_TRACE (trackPage ? "track" : "effect");
        LfoFixture f (trackPage);
        auto& p = *f.page;
        const auto d = p.display.getBounds();
        const struct
        {
            // Points are in page coordinates, and an empty identifier means that no parameter is
            // found there. The destination box leads to the depth and not to the destination. The
            // display is split on the effect page: 5 pixels down is the waveform, 25 pixels down
            // the depth. On the track page both points give the waveform.
            juce::Point<int> at;
            juce::Identifier id;
        } cases[] = {
            { p.speedKnob.getBounds().getCentre(), p.speedId },
            { p.multiplierKnob.getBounds().getCentre(), p.multiplierId },
            { p.startKnob.getBounds().getCentre(), p.startId },
            { p.fadeSlider.getBounds().getCentre(), p.fadeId },
            { p.destinationBox.getBounds().getCentre(), p.depthId },
            { { d.getCentreX(), d.getY() + 5 }, p.waveformId },
            { { d.getCentreX(), d.getY() + 25 }, trackPage ? p.waveformId : p.depthId },
            { p.triggerSelector.getBounds().getCentre(), p.triggerId },
            { p.depthKnob.getBounds().getCentre(), {} },
            { p.waveformSelector.getBounds().getCentre(), {} },
            { p.speedLabel.getBounds().getCentre(), {} },
        };
        for (const auto& c : cases)
            EXPECT_EQ (p.findRightClickTarget (c.at), c.id) << c.at.toString();

        // The destination box opens the depth's menu; only the track page offers the "LFO" sub-menu.
        bool hasLfo = false;
        int shown = 0;
        // The runner stands in for showing the menu, so nothing waits for a user. It counts the
        // calls and looks through the top-level items; returning 0 is how a JUCE menu reports that
        // nothing was chosen.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& m)
            {
                ++shown;
                for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                    hasLfo = hasLfo || it.getItem().text == "LFO";
                return 0;
            });
        // Clearing the identifier first means the check below can pass only if this click has set
        // it.
        p.menu.setParameterId ({});
        // The event names the page as its component and carries page coordinates, so the page has
        // to find the destination box from the position, as it does for the points above.
        p.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                       p.destinationBox.getBounds().getCentre().toFloat(),
                                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &p, &p,
                                       juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (p.menu.getParameterId(), p.depthId);
        EXPECT_EQ (hasLfo, trackPage);
    }
}

TEST (LfoPages, RenderWithTheInstrumentsValues)
{
    for (const bool trackPage : { false, true })
    {
        LfoFixture f (trackPage);
        auto& p = *f.page;
        const auto image = RenderHarness::snapshot (p, p.getWidth(), p.getHeight(), 1.0f);
        expectMatchesGolden (image, trackPage ? "LfoPanel" : "LfoFxPanel");
        // The display's frame is filled in the hue's darkest shade; the page elsewhere is not painted by it.
        const auto d = p.display.getBounds();
        // The cast is to a reference, so a different default look and feel throws here instead of
        // giving misleading colours.
        auto& lf = dynamic_cast<LookAndFeelZandorix&> (juce::LookAndFeel::getDefaultLookAndFeel());
        // The sampled pixel lies 4 pixels left of the display's bounds, which shows that the frame
        // is painted by the page around the display.
        EXPECT_EQ (image.getPixelAt (d.getX() - 4, d.getY() + 10), lf.getHueShades (12).darkest) << "frame";
        EXPECT_EQ (image.getPixelAt (p.getWidth() - 2, d.getY() + 10).getAlpha(), 0) << "the rest is not painted";

        // Settled, neither the highlight timer nor the poll repaints anything.
        for (int i = 0; i < 40; ++i)
            p.timerCallback();
        f.rig->tick (5);
        // The ticks come after the timer calls, so a poll that lit a knob again for an unchanged
        // value would be seen here.
        EXPECT_EQ (VoiceScheme::fadeHighlights ({ &p.depthKnob, &p.speedKnob, &p.multiplierKnob, &p.startKnob, &p.fadeSlider }), 0);
    }
}
} // namespace tltest
