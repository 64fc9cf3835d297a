// The AMP page on the rig's sound: the conversions both ways, the infinite stages, the graph drag,
// the modulation ranges, the right-click order and the layout.

#include "gui_faltrum/AmpPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/MenuRunner.h"
#include "synth/SynthTestSupport.h"

#include <gtest/gtest.h>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// The page, the sound and the modulation calls must all use this same index, or the page would be
// checked against another track's values.
constexpr int track = 1;

// Builds the page on the rig's processor and on one track's sound. The rig is declared first
// because the page's construction uses it, and the page is destroyed before it.
struct Page
{
    Page() : rig (startedFaltrumRig()), page (rig->processor(), rig->sound (track), track)
    {
        page.setParameterIds();
        page.setSize (288, 320);
        rig->tick();
    }
    Sound& sound() { return rig->sound (track); }
    void fromDevice (const juce::Identifier& id, int v)
    {
        // Takes the value in stored form, which for most stages is the shown number times 256. The
        // tick then lets the page pick it up.
        sound().takeValueFromMachine (id, v, false);
        rig->tick();
    }
    bool writes (const juce::Identifier& id, int v)
    {
        // Waits until the sound holds the value. A value that is already there passes at once, so
        // a check proves a write only if the sound held something else before.
        return waitUntil ([&] { return valueOf (sound(), id) == v; }, 3000);
    }
    // The click is posted, so it takes effect only when the messages are delivered.
    void click (juce::Button& b)
    {
        b.triggerClick();
        EXPECT_TRUE (tltest::deliverPostedMessages());
    }
    std::unique_ptr<FaltrumEditorRig> rig;
    AmpPanel page;
};

/** The text a slider's own text box shows ("?" without one). */
juce::String shownText (juce::Slider& s)
{
    // Reads the label inside the slider, which is what the user sees, and not the text the slider
    // would produce if asked now.
    for (auto* child : s.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return "?";
}
} // namespace

// Covers the three storage forms: stages times 256, pan times 256 with an offset of 64, and sends
// and volume as they are.
TEST (AmpPanel, ValuesShownAndWritten)
{
    Page f;
    auto& p = f.page;
    {
        // Before any value reaches it, a new page's sends already show fixed point.
        AmpPanel fresh (f.rig->processor(), f.sound(), track);
        // This page gets no ids and no tick, so the text comes from its construction alone.
        EXPECT_EQ (shownText (*fresh.delay), "0.00");
        EXPECT_EQ (shownText (*fresh.reverb), "0.00");
    }
    f.fromDevice (Sound_AmpAttack, 10 << 8);
    EXPECT_EQ (p.attack.getValue(), 10);
    // One incoming value has to reach three places: the number box, its bar and the envelope
    // graph.
    EXPECT_EQ (p.attackBar.value, 10);
    EXPECT_EQ (p.graph.envelope.attack, 10);
    f.fromDevice (Sound_AmpSustain, 99 << 8);
    EXPECT_EQ (p.sustain.getValue(), 99);
    f.fromDevice (Sound_AmpPan, 64 << 8);
    // Pan is shown as the stored number less 64: 64 << 8 gives the centre 0, and 0 gives -64, the
    // left end.
    EXPECT_EQ (p.pan.getValue(), 0);
    f.fromDevice (Sound_AmpPan, 0);
    EXPECT_EQ (p.pan.getValue(), -64);
    f.fromDevice (Sound_AmpDelaySend, 640);
    EXPECT_EQ (p.delay->getValue(), 640);
    // The slider keeps the full stored number and only its text is scaled: 640 / 256 = 2.50.
    EXPECT_EQ (p.delay->getTextFromValue (640), "2.50") << "delay and reverb show fixed point";
    f.fromDevice (Sound_AmpVolume, 20000);
    EXPECT_EQ (p.volume->getValue(), 20000);
    f.fromDevice (Sound_AmpEnvelopeReset, 256);
    EXPECT_TRUE (p.reset.getToggleState());
    EXPECT_TRUE (p.graph.restart);

    p.pan.setValue (-64, juce::sendNotificationSync);
    p.pan.setValue (10, juce::sendNotificationSync);
    // The way back adds the offset before scaling: 10 + 64 = 74.
    EXPECT_TRUE (f.writes (Sound_AmpPan, 74 << 8));
    p.pan.setValue (-64, juce::sendNotificationSync);
    EXPECT_TRUE (f.writes (Sound_AmpPan, 0));
    p.attack.setValue (33, juce::sendNotificationSync);
    EXPECT_TRUE (f.writes (Sound_AmpAttack, 33 << 8));
    EXPECT_EQ (p.graph.envelope.attack, 33);
    p.reverb->setValue (1234, juce::sendNotificationSync);
    // Sends go out without a shift, so 1234 is stored as 1234.
    EXPECT_TRUE (f.writes (Sound_AmpReverbSend, 1234));
    EXPECT_EQ (p.reverb->highlight, 1.0f);
    p.chorus.setValue (300, juce::sendNotificationSync);
    EXPECT_TRUE (f.writes (Sound_AmpChorusSend, 300));
    f.click (p.reset);
    // The device had switched the reset on with 256, so the first click turns it off and the
    // second writes 256 again.
    EXPECT_TRUE (f.writes (Sound_AmpEnvelopeReset, 0));
    EXPECT_FALSE (p.graph.restart);
    f.click (p.reset);
    EXPECT_TRUE (f.writes (Sound_AmpEnvelopeReset, 256));
}

// The stage value 127 means infinite. Each stage keeps a record of its last finite value for the
// moment the toggle is switched off.
TEST (AmpPanel, InfiniteStagesRememberTheirFiniteValue)
{
    Page f;
    auto& p = f.page;
    f.fromDevice (Sound_AmpDecay, 127 << 8);
    EXPECT_TRUE (p.decayInf.getToggleState());
    EXPECT_FALSE (p.decay.isEnabled());
    EXPECT_EQ (p.decay.disabledText, "INF") << "a disabled box shows it";
    f.click (p.decayInf); // off: never switched on here, so 126
    EXPECT_TRUE (f.writes (Sound_AmpDecay, 126 << 8));
    EXPECT_TRUE (p.decay.isEnabled());

    p.decay.setValue (40, juce::sendNotificationSync);
    EXPECT_TRUE (f.writes (Sound_AmpDecay, 40 << 8));
    // An edit in the box also updates the stage record, and this is the value that comes back
    // after the toggle has been on and off.
    EXPECT_EQ (p.decayStage.value, 40);
    f.click (p.decayInf); // on
    EXPECT_TRUE (f.writes (Sound_AmpDecay, 127 << 8));
    f.click (p.decayInf); // off: back to the box's value
    EXPECT_TRUE (f.writes (Sound_AmpDecay, 40 << 8));

    // On while the stage is already infinite: nothing changes but it is written.
    f.fromDevice (Sound_AmpRelease, 127 << 8);
    // The toggle is set silently and the handler called by hand, which gives an "on" click for a
    // stage that already stands at 127.
    p.releaseInf.setToggleState (true, juce::dontSendNotification);
    p.buttonClicked (&p.releaseInf);
    EXPECT_EQ (p.releaseStage.value, 127);
    // The remembered value must not become 127, or switching the toggle off would leave the stage
    // infinite.
    EXPECT_EQ (p.releaseStage.remembered, 126);

    // A graph drag writes all four stages and sets the toggles, not the records.
    p.graph.envelope.attack = 5;
    p.graph.envelope.decay = 127;
    p.graph.envelope.sustain = 70;
    p.graph.envelope.release = 20;
    // Calls the page as the graph does after a drag, with the new envelope already in the graph.
    p.sourceUpdated (p.graph);
    EXPECT_TRUE (f.writes (Sound_AmpAttack, 5 << 8));
    EXPECT_TRUE (f.writes (Sound_AmpDecay, 127 << 8));
    EXPECT_TRUE (f.writes (Sound_AmpSustain, 70 << 8));
    EXPECT_TRUE (f.writes (Sound_AmpRelease, 20 << 8));
    // The toggles follow the dragged values: decay at 127 switches on, while release at 20
    // switches off the toggle set above.
    EXPECT_TRUE (p.decayInf.getToggleState());
    EXPECT_FALSE (p.releaseInf.getToggleState());
    // The record still holds the 40 typed earlier although the decay is now 127.
    EXPECT_EQ (p.decayStage.value, 40) << "the stage records stay";
}

// Checks that each control shows the modulation of its own destination and that a screen position
// leads to the right parameter.
TEST (AmpPanel, ModulationRangesAndTheRightClickOrder)
{
    Page f;
    auto& p = f.page;
    f.rig->modulate (track, 64, 0.5f);
    f.rig->modulate (track, 69, -0.25f);
    f.rig->modulate (track, 72, 0.75f);
    // The ranges are read on the timer, so they show only after this call. Destination 64 lands on
    // attack, 69 on pan and 72 on delay.
    p.timerCallback();
    EXPECT_EQ (p.attackBar.modulationEnd, 0.5f);
    EXPECT_EQ (p.pan.modulationStart, -0.25f);
    EXPECT_EQ (p.delay->modulationOffsetB, 0.75f);
    // Sustain was given no modulation and must stay at 0.
    EXPECT_EQ (p.sustainBar.modulationEnd, 0.0f);

    const std::pair<juce::Component*, juce::Identifier> hits[] = {
        { p.delay.get(), Sound_AmpDelaySend }, { p.reverb.get(), Sound_AmpReverbSend },
        { &p.chorus, Sound_AmpChorusSend },    { p.volume.get(), Sound_AmpVolume },
        { &p.drive, Sound_AmpOverdrive },      { &p.pan, Sound_AmpPan },
        { &p.attack, Sound_AmpAttack },        { &p.decay, Sound_AmpDecay },
        { &p.sustain, Sound_AmpSustain },      { &p.release, Sound_AmpRelease },
    };
    // controlAt takes screen coordinates, so the centres are converted before the lookup.
    for (const auto& [c, id] : hits)
        EXPECT_EQ (p.controlAt (c->getScreenBounds().getCentre()), id) << id.toString();
    // The heading has no parameter, and the lookup answers with a null id.
    EXPECT_TRUE (p.controlAt (p.heading.getScreenBounds().getCentre()).isNull());

    int shown = 0;
    juce::StringArray entries, lfo1;
    // The submenu is read inside the callback, while the menu that owns it still exists. Returning
    // 1 chooses the reset entry.
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            ++shown;
            entries = menuTexts (m);
            if (const auto* sub = submenu (m, "LFO 1"))
                lfo1 = menuTexts (*sub);
            return 1;
        });
    int d = 0;
    // The default is asked from the sound, so the test does not depend on its number.
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_AmpPan, d));
    f.fromDevice (Sound_AmpPan, 10 << 8);
    const auto now = juce::Time::getCurrentTime();
    const auto at = p.getLocalPoint (&p.pan, p.pan.getLocalBounds().getCentre()).toFloat();
    // The position is in page coordinates while the pan knob remains the originator, the form in
    // which a parent listening to its children gets a press.
    p.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::rightButtonModifier,
                                   juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &p, &p.pan, now, at, now, 1, false));
    EXPECT_EQ (shown, 1);
    // Every Amp control can be given to an LFO as to the MIDI sources.
    EXPECT_EQ (entries, juce::StringArray ({ "Reset to default", "-", "LFO 1>", "LFO 2>", "Pitch Bend>", "Velocity>", "Mod Wheel>",
                                             "Breath>", "Aftertouch>" }));
    // Only one destination is listed for LFO 1, and the text after its bracket is left unchecked.
    ASSERT_EQ (lfo1.size(), 1);
    EXPECT_TRUE (lfo1[0].startsWith ("Destination 1 (")) << lfo1[0];
    EXPECT_TRUE (f.writes (Sound_AmpPan, d)) << "Reset to default";
}

// Pins the cells at 288 x 320, then tries a small page, an empty one and a narrow but tall one, so
// that width and height run out separately.
TEST (AmpPanel, LayoutAtItsSize)
{
    Page f;
    auto& p = f.page;
    const std::pair<juce::Component*, R> cells[] = {
        { &p.heading, R (8, 8, 272, 20) },        { &p.graph, R (12, 32, 264, 84) },      { &p.attackLabel, R (8, 120, 40, 12) },
        { &p.attack, R (8, 132, 40, 16) },        { &p.attackBar, R (14, 148, 28, 8) },   { &p.decay, R (48, 132, 40, 16) },
        { &p.decayInf, R (94, 136, 16, 8) },      { &p.sustain, R (120, 132, 40, 16) },   { &p.releaseLabel, R (164, 120, 48, 12) },
        { &p.release, R (168, 132, 40, 16) },     { &p.releaseInf, R (214, 136, 16, 8) }, { &p.reset, R (256, 136, 16, 8) },
        { &p.lineA, R (80, 140, 14, 1) },         { &p.lineB, R (200, 140, 14, 1) },      { &p.driveLabel, R (8, 164, 68, 16) },
        { &p.drive, R (8, 180, 68, 56) },         { &p.chorus, R (76, 180, 68, 56) },     { p.delay.get(), R (144, 180, 68, 56) },
        { p.reverb.get(), R (218, 180, 56, 56) }, { &p.panLabel, R (8, 240, 68, 16) },    { &p.pan, R (8, 256, 68, 52) },
        { p.volume.get(), R (76, 256, 68, 55) },
    };
    for (const auto& [c, expected] : cells)
        EXPECT_EQ (c->getBounds(), expected) << c->getBounds().toString() << " for " << expected.toString();
    for (const auto& size : { juce::Point<int> (120, 90), juce::Point<int> (0, 0), juce::Point<int> (30, 400) })
    {
        p.setSize (size.x, size.y);
        // Leftover space can be less than a control's margins at these sizes, so the check is for
        // sizes of at least 0 rather than for exact places.
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}
