// The controls of the later voice panels that are not plain knobs: the basic hi-hat's Osc Reset switch,
// the ride type, the impulse's polarity and the dual VCO's decay and configuration knobs; and a settled
// machine page that does nothing on the update timer's ticks.

#include "voice/VoicePanelFixture.h"

#include "AllocationCounter.h"

#include "gui_korrim/CymbalCowbellPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/HihatPanels.h"
#include "gui_korrim/NoiseImpulsePanels.h"
#include "gui_korrim/SynthPanel.h"
#include "gui_machine/HouseButtons.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest::machine
{
using namespace Korrim;
using voice::deliverMessages;
using voice::modelValue;

namespace
{
// The page offers neither the ride nor the dual VCO on track 9, but the tests construct each panel
// directly, so the offer lists play no part and one index serves them all.
constexpr int track = 9;

// Member order matters here: sound refers into the model that rig owns and panel is built on rig's
// processor, so rig must be declared first. Destruction runs in reverse, taking the panel down
// while its rig still exists.
template <typename P>
struct PanelOnRig
{
    PanelOnRig() : rig (startedRig()), sound (rig->model().getKit().getSound (track)), panel (rig->processor(), track)
    {
        // 904 pixels over eight columns gives columns of 113, the number that the expected bounds
        // below are built from.
        panel.setBounds (0, 0, 904, 96);
    }
    std::unique_ptr<KorrimEditorRig> rig;
    Sound& sound;
    P panel;
};

// Finds a control by parameter id and returns its first hit target as C. The id must be one the
// panel has a control for, and the caller must name the widget's real type, since the result is a
// reference and cannot report a mismatch.
template <typename C>
C& widget (VoicePanel& panel, const juce::Identifier& id)
{
    auto* control = panel.findControl (id);
    EXPECT_NE (control, nullptr) << id.toString();
    return *dynamic_cast<C*> (control->getHitTargets().front());
}

// Returns the toggle states in button order, so that one comparison covers the buttons that must
// be off as well as the one that must be on.
std::vector<bool> lit (SmallChoiceSelector& s)
{
    std::vector<bool> on;
    for (int i = 0; i < s.getNumButtons(); ++i)
        on.push_back (s.getButton (i).getToggleState());
    return on;
}
} // namespace

// Reading and writing are not symmetric: any value from 256 up shows as on, but a click stores
// only 256 or 0. A value between 1 and 255 shows as off.
TEST (LaterPanels, OscResetShowsOnFrom256AndWritesExactly256OrZero)
{
    PanelOnRig<HihatBasicPanel> f;
    auto& sw = widget<LabeledOnOffButton> (f.panel, Sound_HhBasicOscReset);
    EXPECT_EQ (sw.getBounds(), juce::Rectangle<int> (4 * 113, 20, 113, 32));
    // 255 and 256 sit on either side of the threshold; 511 and 30000 show that the test is "at
    // least 256", not "equal to 256".
    for (auto [d, on] :
         std::initializer_list<std::pair<int, bool>> { { 0, false }, { 255, false }, { 256, true }, { 511, true }, { 30000, true } })
    {
        f.panel.onDataChanged (&f.sound, Sound_HhBasicOscReset, d);
        EXPECT_EQ (sw.getToggleState(), on) << d;
    }
    // 200 is not zero but shows as off, so the first click must turn the switch on and store 256.
    f.panel.onDataChanged (&f.sound, Sound_HhBasicOscReset, 200);
    sw.triggerClick();
    // triggerClick only posts a message; the click, and with it the write, happens when the queue
    // is run.
    deliverMessages();
    EXPECT_EQ (modelValue (f.sound, Sound_HhBasicOscReset), 256);
    sw.triggerClick();
    deliverMessages();
    EXPECT_EQ (modelValue (f.sound, Sound_HhBasicOscReset), 0);

    // Watched without a control: the noise parameters change nothing.
    const auto before = voice::allStates (f.panel);
    f.panel.onDataChanged (&f.sound, Sound_HhBasicNoiseLevel, 100 * 256);
    f.panel.onDataChanged (&f.sound, Sound_HhBasicNoiseDecay, 100 * 256);
    EXPECT_EQ (voice::allStates (f.panel), before);

    // A panel under 8 pixels wide: the widened label is 16 wide, 8 left of its empty column.
    f.panel.setBounds (0, 0, 7, 96);
    // 7 / 8 is 0 in whole pixels, so column 2 starts at x 0 with no width; 8 more on each side
    // gives x -8 and width 16.
    EXPECT_EQ (f.panel.getLabel (2)->getBounds(), juce::Rectangle<int> (-8, 0, 16, 20));
}

// The index is the value's high byte limited to 0 to 7, although there are four buttons: 768 gives
// 3 and lights the last, 1024 gives 4 and lights none, 30000 / 256 is 117 and stops at 7, and -256
// stops at 0.
TEST (LaterPanels, RideTypeLightsAtMostOneButtonAndNeverPastTheFour)
{
    PanelOnRig<CymbalRidePanel> f;
    auto& ride = widget<CymbalRidePanel::RideTypeComponent> (f.panel, Sound_CyRideType);
    EXPECT_EQ (ride.getBounds(), juce::Rectangle<int> (113, 22, 113, 64));
    // Slots of roundToInt (113 * 0.25) = 28; the last takes what is left.
    EXPECT_EQ (ride.getButton (0).getBounds(), juce::Rectangle<int> (1, 1, 26, 28));
    // Three slots of 28 put the fourth at 84, and the 1-pixel inset moves its button to 85.
    EXPECT_EQ (ride.getButton (3).getBounds(), juce::Rectangle<int> (85, 1, 26, 28));
    struct Case
    {
        int device;
        int index;
        std::vector<bool> lit;
    };
    const Case cases[] = {
        { 0, 0, { true, false, false, false } },     { 256, 1, { false, true, false, false } },
        { 512, 2, { false, false, true, false } },   { 768, 3, { false, false, false, true } },
        { -256, 0, { true, false, false, false } },  { 1024, 4, { false, false, false, false } },
        { 1792, 7, { false, false, false, false } }, { 30000, 7, { false, false, false, false } },
    };
    const auto from = f.rig->numRealtimeWrites();
    for (const auto& c : cases)
    {
        f.panel.onDataChanged (&f.sound, Sound_CyRideType, c.device);
        EXPECT_EQ (ride.getSelectedIndex(), c.index) << c.device;
        EXPECT_EQ (lit (ride), c.lit) << c.device;
    }
    // The queue is run before the count is compared, so that a write posted by a selection change
    // would show up too.
    deliverMessages();
    EXPECT_EQ (f.rig->numRealtimeWrites(), from) << "the instrument's value is never written back";

    // From a lit-nothing index a click lights the clicked one only.
    ride.getButton (1).triggerClick();
    // The last case left the index at 7 with no button lit, which is the state this click starts
    // from.
    deliverMessages();
    EXPECT_EQ (lit (ride), (std::vector<bool> { false, true, false, false }));
    EXPECT_EQ (modelValue (f.sound, Sound_CyRideType), 256);
    // The model already holds 256 from the click before. Setting it to 0 first means that the 256
    // found afterwards can only come from the second click.
    f.sound.setValueFromMachine (Sound_CyRideType, 0, false);
    ride.getButton (1).triggerClick(); // already on: written again
    deliverMessages();
    EXPECT_EQ (modelValue (f.sound, Sound_CyRideType), 256);
    // JUCE asks the component directly under the mouse for its tooltip, so the buttons covering
    // the selector must carry its text themselves.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (ride.getButton (i).getTooltip(), ride.getTooltip());
}

TEST (LaterPanels, PolaritySelector)
{
    PanelOnRig<ImpulsePanel> f;
    auto& polarity = widget<ImpulsePanel::PolarityComponent> (f.panel, Sound_ImpulsePolarity);
    // Column 2 starts at 2 * 113 = 226, and (113 - 70) / 2 = 21 centres the selector in it, at x
    // 247.
    EXPECT_EQ (polarity.getBounds(), juce::Rectangle<int> (226 + (113 - 70) / 2, 26, 70, 26));
    EXPECT_EQ (polarity.getButton (0).getBounds(), juce::Rectangle<int> (1, 1, 33, 24));
    // Each button has half of the 70 pixels, less 1 on each side: 35 - 2 = 33 wide, the second
    // starting at 35 + 1 = 36.
    EXPECT_EQ (polarity.getButton (1).getBounds(), juce::Rectangle<int> (36, 1, 33, 24));
    EXPECT_EQ (polarity.getButton (0).getButtonText(), "4");
    EXPECT_EQ (polarity.getButton (1).getButtonText(), "5");
    EXPECT_NE (dynamic_cast<FontActionButton*> (&polarity.getButton (1)), nullptr);
    // The high byte is cut off, not rounded, so 255 is still 0. It is then limited to the two
    // buttons: 512 would be 2 and becomes 1, and -300 becomes 0. Unlike the ride type, one button
    // is lit for each of these values.
    for (auto [d, index] : std::initializer_list<std::pair<int, int>> { { 0, 0 }, { 255, 0 }, { 256, 1 }, { 512, 1 }, { -300, 0 } })
    {
        f.panel.onDataChanged (&f.sound, Sound_ImpulsePolarity, d);
        EXPECT_EQ (polarity.getSelectedIndex(), index) << d;
        EXPECT_EQ (lit (polarity), (std::vector<bool> { index == 0, index == 1 })) << d;
    }
    polarity.getButton (0).triggerClick();
    deliverMessages();
    EXPECT_EQ (modelValue (f.sound, Sound_ImpulsePolarity), 0);
    polarity.getButton (1).triggerClick();
    deliverMessages();
    EXPECT_EQ (modelValue (f.sound, Sound_ImpulsePolarity), 256);

    // Narrow and tiny: the selector keeps its size centred on its column; its buttons never go negative.
    f.panel.setBounds (0, 0, 400, 96); // 50-wide columns
    EXPECT_EQ (polarity.getBounds(), juce::Rectangle<int> (100 - 10, 26, 70, 26));
    // One pixel is less than the 2 that the insets take away, so a plain subtraction would give a
    // negative size.
    polarity.setBounds (0, 0, 1, 1);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_GE (polarity.getButton (i).getWidth(), 0);
        EXPECT_GE (polarity.getButton (i).getHeight(), 0);
    }
}

// The expected texts fit one number split into parts: v / 20 picks the mode, v % 20 below 10 or
// not picks the left glyph, v / 2 % 5 picks the right glyph, and an even v draws the line. For 45
// that is mode 2, "F"; 5, so "0"; 22 % 5 = 2, "Z"; and odd, so no line.
TEST (LaterPanels, ConfigurationTexts)
{
    struct Case
    {
        int v;
        const char* mode;
        const char* left;
        const char* right;
        bool line;
    };
    const Case cases[] = {
        { 0, "+", "0", "0", true },   { 1, "+", "0", "0", false }, { 2, "+", "0", ";", true },   { 8, "+", "0", "W", true },
        { 19, "+", ":", "W", false }, { 20, "R", "0", "0", true }, { 45, "F", "0", "Z", false }, { 79, "FR", ":", "W", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        EXPECT_EQ (OscillatorConfigComponent::modeText (c.v), c.mode);
        EXPECT_EQ (OscillatorConfigComponent::leftGlyph (c.v), c.left);
        EXPECT_EQ (OscillatorConfigComponent::waveGlyph (c.v), c.right);
        EXPECT_EQ (OscillatorConfigComponent::drawsResetLine (c.v), c.line);
    }
    // 80 is the first value past the four modes of 20. -1 needs a range check of its own, because
    // -1 / 20 is 0 in C++ and would pass for the first mode.
    for (int v : { 80, 1000, -1 })
        EXPECT_EQ (OscillatorConfigComponent::modeText (v), "Error") << v;
}

// Draws one even and one odd value and searches the recorded operations by place, so the order of
// drawing does not matter. The parts are laid out around the middle of the 100-pixel width: disc,
// glyph boxes and line are all centred on x 50.
TEST (LaterPanels, ConfigurationDrawing)
{
    for (int v : { 0, 37 })
    {
        SCOPED_TRACE (v);
        OscillatorConfigComponent knob;
        // The range comes before the value because a slider limits a new value to the range it has
        // at that moment.
        knob.setRange (0.0, 79.0, 1.0);
        knob.setBounds (0, 0, 100, 54);
        knob.setValue (v, juce::dontSendNotification);
        const auto r = RenderHarness::recordComponent (knob);

        bool disc = false;
        for (const auto& op : r.opsOfKind (RenderHarness::DrawOp::Kind::fillPath))
            if (op.colour == juce::Colour (OscillatorConfigComponent::discColour) &&
                op.bounds.toNearestInt() == juce::Rectangle<int> (40, 12, 20, 20))
                disc = true;
        EXPECT_TRUE (disc);

        // Glyphs of the icon font at height 10 lie in the two 12 x 12 boxes.
        int inLeft = 0, inRight = 0;
        for (const auto& op : r.opsOfKind (RenderHarness::DrawOp::Kind::glyph))
            if (op.font.getHeight() == 10.0f)
            {
                // Glyph shapes differ in size, so the centre decides which box a glyph belongs to.
                // Exactly one per box is expected, so a glyph drawn twice fails as well.
                const auto c = op.bounds.getCentre();
                inLeft += juce::Rectangle<float> (37, 12, 12, 12).contains (c) ? 1 : 0;
                inRight += juce::Rectangle<float> (51, 12, 12, 12).contains (c) ? 1 : 0;
            }
        EXPECT_EQ (inLeft, 1);
        EXPECT_EQ (inRight, 1);

        bool line = false;
        for (const auto& op : r.fills())
            if (op.bounds.toNearestInt() == juce::Rectangle<int> (44, 32, 12, 1))
                line = true;
        // The line lies directly under the disc, at y 12 + 20 = 32; 0 is even and has it, 37 is
        // odd and does not.
        EXPECT_EQ (line, v % 2 == 0);
    }
}

TEST (LaterPanels, DualVcoDecayAndConfigurationValues)
{
    PanelOnRig<DualVCOPanel> f;
    auto& decay = widget<ListKnob> (f.panel, Sound_DVCOOsc1Decay);
    auto& config = widget<OscillatorConfigComponent> (f.panel, Sound_DVCOOscConfig);
    // The text is made from the value the knob took over, so each row checks both the conversion
    // from the instrument's value and the wording. Only 127, the top value, reads "Inf".
    for (auto [d, text] : std::initializer_list<std::pair<int, const char*>> { { 127 << 8, "Inf" }, { 126 << 8, "126" }, { 0, "0" } })
    {
        f.panel.onDataChanged (&f.sound, Sound_DVCOOsc1Decay, d);
        EXPECT_EQ (decay.valueToText (decay.getValue()), text);
    }
    // The parameter can arrive with more than the 80 configurations; anything above 79 is shown as
    // 79.
    for (auto [d, shown] : std::initializer_list<std::pair<int, int>> { { 0, 0 }, { 79 << 8, 79 }, { 80 << 8, 79 }, { 127 << 8, 79 } })
    {
        f.panel.onDataChanged (&f.sound, Sound_DVCOOscConfig, d);
        EXPECT_EQ ((int) config.getValue(), shown) << d;
    }
    // A synchronous notification runs the listeners inside setValue, so the model can be read at
    // once, without delivering messages.
    config.setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (modelValue (f.sound, Sound_DVCOOscConfig), 10 << 8);
    config.setValue (200.0, juce::sendNotificationSync);
    EXPECT_EQ (modelValue (f.sound, Sound_DVCOOscConfig), 79 << 8) << "turning never writes past 79";
    config.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (modelValue (f.sound, Sound_DVCOOscConfig), 3 << 8);
}

TEST (MachinePageIdle, SettledPagesDoNothingOnTicks)
{
    // Each poll is counted on a quiet rig: a read or message still on its way would be handled in
    // the counted polls, by the pages or not.
    auto rig = startedRig();
    // First the rig goes quiet, then three ticks and a message run use up what is left; only after
    // that is the baseline for 20 ticks taken.
    ASSERT_TRUE (rig->waitUntilIdle());
    rig->tick (3);
    deliverMessages();
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    rig->tick (20);
    AllocationCounter::setCounting (false);
    const int withoutPages = AllocationCounter::count();
    std::vector<std::unique_ptr<SynthPanel>> pages;
    std::size_t panels = 0;
    // The pages stay owned by the vector, as addAndMakeVisible takes no ownership. Declared after
    // them, the window is destroyed first and merely lets go of its children.
    juce::Component window;
    window.setBounds (0, 0, 1000, 112 * 12);
    for (int t = 0; t < 12; ++t)
    {
        pages.push_back (std::make_unique<SynthPanel> (rig->processor(), &rig->model().getKit().getSound (t), t));
        pages.back()->setParameterIds (Sound_MachineType);
        pages.back()->setBounds (0, 112 * t, 1000, 112);
        window.addAndMakeVisible (*pages.back());
        panels += pages.back()->getPanels().size();
    }
    // The sum of the offers: 14 each for tracks 0 and 1, 17 each for 2 and 3, 4 each for 4 to 7
    // and 8 each for 8 to 11. It changes whenever a track's offer does.
    EXPECT_EQ (panels, 110u);
    ASSERT_TRUE (rig->waitUntilIdle());
    rig->tick (3);
    deliverMessages();
    // Connecting the pages may have lit highlights. They are faded out by hand before counting, so
    // that a value of 0 or more at the end must come from the counted ticks.
    for (const auto& page : pages)
        for (const auto& [type, panel] : page->getPanels())
            if (auto* vp = dynamic_cast<VoicePanel*> (panel.get()))
                for (int i = 0; i < 40; ++i)
                    vp->fadeHighlights();
    const auto from = rig->numRealtimeWrites();
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    rig->tick (20);
    AllocationCounter::setCounting (false);
    // Compared with the baseline rather than with zero, because the rig's own polling may
    // allocate.
    EXPECT_EQ (AllocationCounter::count(), withoutPages) << "a settled poll of the pages allocates nothing";
    deliverMessages();
    EXPECT_EQ (rig->numRealtimeWrites(), from);
    for (const auto& page : pages)
        for (const auto& [type, panel] : page->getPanels())
            if (auto* vp = dynamic_cast<VoicePanel*> (panel.get()))
                for (std::size_t i = 0; i < vp->getNumControls(); ++i)
                    if (auto* knob = vp->getControl (i).getKnob())
                    {
                        EXPECT_LT (knob->highlight, 0.0f) << vp->getTable().className << " no highlight lit by the ticks";
                    }
}
} // namespace tltest::machine
