/*
 * Checks that the velocity switch page, the filter page and the amp page translate correctly
 * between a Sound's raw values and their controls. Fixtures start a simulated rig, take the Sound
 * of one track and bind a page to it. Tests then work in two directions: they hand a raw value to
 * onDataChanged and look at the controls, or they operate a control and read the Sound back with
 * valueOf. Continuous values sit in the upper byte, so 5 is stored as 5 << 8, while on/off
 * switches use a plain 0 or 1. A page has to receive its parameter identifiers before it can write
 * anything.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/AmpEnvelopePanel.h"
#include "gui_korrim/EnvelopePanel.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/MixerConfigPanel.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest
{
using namespace Korrim;

namespace
{
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    // The start value lies outside everything these tests expect, so if getValue leaves v
    // untouched the comparison fails instead of passing by accident as 0.
    int v = -99999;
    o.getValue (id, v);
    return v;
}

struct SoundFixture
{
    // The Sound belongs to the rig's model, so rig has to be declared before sound: members are
    // initialised in declaration order, and this reference is taken through the finished rig.
    SoundFixture() : rig (startedRig()), sound (rig->model().getKit().getSound (track)) {}
    static constexpr int track = 2;
    std::unique_ptr<KorrimEditorRig> rig;
    Sound& sound;
};

struct EnvelopeFixture : SoundFixture
{
    // The base class is complete before page is constructed and outlives it on destruction, so the
    // processor and Sound given to the page stay valid for its whole life.
    EnvelopeFixture() : page (rig->processor(), &sound, track)
    {
        page.setParameterIds (Sound_FilterAttack, Sound_FilterDecay, Sound_FilterSustain, Sound_FilterRelease, Sound_FilterEnvRestart,
                              Sound_FilterResonance, Sound_FilterFrequency, Sound_FilterEnvDepth, Sound_FilterType);
        // The layout test's expected rectangles are worked out for exactly this size.
        page.setBounds (0, 0, 236, 492);
    }
    EnvelopePanel page;
};

/** A right-button press at the centre of a child, delivered to the page as its mouse listener sees it. */
void rightClickOn (juce::Component& page, juce::Component& child)
{
    // The centre is in page coordinates, because a child's bounds are relative to its parent. This
    // works only for direct children of the page.
    const auto p = child.getBounds().getCentre();
    // getComponentAt may return a component nested inside the child, or null when the page is not
    // visible or the point misses it. In the null case the event is addressed to the page itself.
    auto* target = page.getComponentAt (p);
    if (target == nullptr)
        target = &page;
    // A mouse event carries its position relative to its own component, so the point is converted
    // from page to target coordinates. The page has to convert it back to find what was hit.
    const auto local = target->getLocalPoint (&page, p).toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // mouseDown is called directly, so no window or real mouse input is needed. The event is a
    // single right-button click that has not been dragged.
    page.mouseDown (juce::MouseEvent (source, local, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, target, target, now, local, now, 1, false));
}

struct AmpFixture : SoundFixture
{
    AmpFixture() : page (rig->processor(), &sound, track)
    {
        page.setParameterIds (Sound_AmpAttack, Sound_AmpHold, Sound_AmpDecay, Sound_AmpOverdrive, Sound_AmpPan, Sound_AccentLevel,
                              Sound_AmpVolume, Sound_AmpReverbSend, Sound_AmpDelaySend);
        // The amp layout test relies on this size. Tests that shrink the page do so after checking
        // the full layout.
        page.setBounds (0, 0, 440, 492);
    }
    /** The instrument's value comes back as the poll would deliver it. */
    void echo (const juce::Identifier& id) { page.onDataChanged (&sound, id, valueOf (sound, id)); }
    AmpEnvelopePanel page;
};

void expectBounds (const juce::Component& c, juce::Rectangle<int> r, const char* what)
{
    // EXPECT rather than ASSERT lets a table of rectangles run to its end, and the label tells
    // which row failed.
    EXPECT_EQ (c.getBounds(), r) << what << ": " << c.getBounds().toString() << " vs " << r.toString();
}
} // namespace

TEST (MixerConfigPage, ShowsOnlyARawOneAsOn)
{
    SoundFixture f;
    MixerConfigPanel page (f.rig->processor(), &f.sound);
    page.setParameterIds (Sound_VelocityVolMode);
    // The whole raw number is compared with 1, with no shift: 256, which is 1 << 8, counts as off
    // here although it would read as 1 on a slider. The final 1 leaves the switch on for the check
    // after the loop.
    const struct
    {
        int value;
        bool on;
    } cases[] = { { 1, true }, { 0, false }, { 256, false }, { 2, false }, { -1, false }, { 1, true } };
    for (const auto& c : cases)
    {
        page.onDataChanged (&f.sound, Sound_VelocityVolMode, c.value);
        EXPECT_EQ (page.velocityToVolume.getToggleState(), c.on) << c.value;
    }
    // Another parameter leaves the switch alone.
    page.onDataChanged (&f.sound, Sound_AmpVolume, 0);
    EXPECT_TRUE (page.velocityToVolume.getToggleState());
    EXPECT_EQ (page.velocityToVolume.getButtonText(), "Velocity to volume");
    EXPECT_EQ (page.velocityToVolume.getTooltip(), "On - the volume will correspond linearly to velocity.\n"
                                                   "Off - velocity will not affect the volume of the Sound.");
}

TEST (MixerConfigPage, WritesOneOrZeroOnlyOnceBound)
{
    SoundFixture f;
    // A known 0 in the Sound gives the unbound click something to be measured against: a write
    // would show up as 1.
    f.sound.setValueFromMachine (Sound_VelocityVolMode, 0, false);
    MixerConfigPanel page (f.rig->processor(), &f.sound);
    page.setBounds (0, 0, 300, 100);
    f.rig->tick();
    // Before binding, the click changes the button's own state and nothing else, so the button and
    // the Sound now disagree on purpose.
    clickOn (page.velocityToVolume);
    EXPECT_TRUE (page.velocityToVolume.getToggleState());
    EXPECT_EQ (valueOf (f.sound, Sound_VelocityVolMode), 0) << "nothing written before the identifier is set";

    page.setParameterIds (Sound_VelocityVolMode);
    // The button was left on while the Sound holds 0. Seeing it go off after this tick shows that
    // binding makes the poll refresh the control.
    f.rig->tick();
    EXPECT_FALSE (page.velocityToVolume.getToggleState()) << "the poll shows the instrument's value";
    clickOn (page.velocityToVolume);
    EXPECT_EQ (valueOf (f.sound, Sound_VelocityVolMode), 1);
    clickOn (page.velocityToVolume);
    EXPECT_EQ (valueOf (f.sound, Sound_VelocityVolMode), 0);
}

TEST (MixerConfigPage, SwitchFillsThePageInsideItsMargins)
{
    SoundFixture f;
    MixerConfigPanel page (f.rig->processor(), &f.sound);
    // The margins are 12 at each side and 20 at top and bottom, so 300 by 100 leaves 276 by 60. At
    // 24 by 40 exactly nothing is left. At 10 by 10 the remainder would be -14 by -30, which is
    // held at zero while the position stays at 12, 20.
    const struct
    {
        int w, h;
        juce::Rectangle<int> bounds;
    } cases[] = { { 300, 100, { 12, 20, 276, 60 } }, { 24, 40, { 12, 20, 0, 0 } }, { 10, 10, { 12, 20, 0, 0 } } };
    for (const auto& c : cases)
    {
        page.setSize (c.w, c.h);
        expectBounds (page.velocityToVolume, c.bounds, "switch");
    }
}

TEST (FilterPage, LayoutAtItsWorkedSize)
{
    EnvelopeFixture f;
    auto& p = f.page;
    // An inset of 8 leaves 220 of the 236 pixels. The envelope row splits that into five columns
    // of 44, and the lower row into three of 73, since 220 / 3 is cut to a whole number, giving x
    // = 8, 81 and 154. Bars are 24 wide and centred: 8 + (44 - 24) / 2 = 18 for attack, and 154 +
    // 24 for env depth, where 49 / 2 is cut to 24.
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> r;
        const char* what;
    } cases[] = {
        { &p.attackLabel, { 8, 194, 44, 12 }, "attack label" },
        { &p.attackBox, { 8, 206, 44, 20 }, "attack box" },
        { &p.attackBar, { 18, 226, 24, 8 }, "attack bar" },
        { &p.releaseLabel, { 136, 194, 52, 12 }, "release label" },
        { &p.releaseBox, { 140, 206, 44, 20 }, "release box" },
        { &p.restartLabel, { 184, 194, 44, 12 }, "restart label" },
        { &p.restartToggle, { 198, 214, 16, 8 }, "restart toggle" },
        { &p.envelopeTitle, { 8, 8, 220, 20 }, "envelope title" },
        { &p.envelopeGraph, { 16, 36, 204, 150 }, "envelope graph" },
        { &p.filterTitle, { 8, 254, 220, 20 }, "filter title" },
        { &p.filterTypeSelector, { 8, 282, 220, 12 }, "selector" },
        { &p.filterGraph, { 16, 302, 204, 130 }, "filter graph" },
        { &p.frequencyLabel, { 8, 440, 73, 12 }, "frequency label" },
        { &p.frequencyBox, { 8, 452, 73, 20 }, "frequency box" },
        { &p.resonanceBox, { 81, 452, 73, 20 }, "resonance box" },
        { &p.envDepthBox, { 154, 452, 73, 20 }, "env depth box" },
        { &p.envDepthBar, { 154 + 24, 472, 24, 8 }, "env depth bar" },
    };
    for (const auto& c : cases)
        expectBounds (*c.c, c.r, c.what);
    for (auto* box : { &p.resonanceBox, &p.frequencyBox })
    {
        EXPECT_TRUE (box->isVisible());
        EXPECT_EQ (box->getParentComponent(), &p);
        EXPECT_FALSE (box->getTooltip().isEmpty());
    }
    // Tiny sizes lay out without negative sizes.
    for (int h : { 0, 7, 30, 60 })
    {
        // A width of 20 barely exceeds the two side margins and the heights are smaller than the
        // fixed rows, so subtracting without a lower limit would give negative sizes.
        p.setSize (20, h);
        for (auto* c : p.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << h;
    }
}

TEST (FilterPage, DeviceValuesShowOnBoxesBarsAndGraphs)
{
    EnvelopeFixture f;
    auto& p = f.page;
    // Boxes show the upper byte and drop the lower one: 0x40ff reads as 64. Env depth is also
    // shifted down by 64, so 16384 gives 64 - 64 = 0 and 32767 gives 127 - 64 = 63.
    const struct
    {
        juce::Identifier id;
        int value;
        juce::Slider* box;
        double shown;
    } cases[] = {
        { Sound_FilterAttack, 10 << 8, &p.attackBox, 10 },      { Sound_FilterDecay, 127 << 8, &p.decayBox, 127 },
        { Sound_FilterSustain, 0x40ff, &p.sustainBox, 64 },     { Sound_FilterRelease, 3 << 8, &p.releaseBox, 3 },
        { Sound_FilterFrequency, 0x5A80, &p.frequencyBox, 90 }, { Sound_FilterResonance, 100 << 8, &p.resonanceBox, 100 },
        { Sound_FilterEnvDepth, 0, &p.envDepthBox, -64 },       { Sound_FilterEnvDepth, 16384, &p.envDepthBox, 0 },
        { Sound_FilterEnvDepth, 32767, &p.envDepthBox, 63 },
    };
    for (const auto& c : cases)
    {
        p.onDataChanged (&f.sound, c.id, c.value);
        EXPECT_EQ (c.box->getValue(), c.shown) << c.id.toString() << " " << c.value;
    }
    // 0x5A80 is 90 * 256 + 128, so dividing by 256 gives 90.5 for the graph, while the box and the
    // bar hold the whole number 90.
    EXPECT_FLOAT_EQ (p.filterGraph.frequency, 90.5f) << "the graph keeps the fraction";
    EXPECT_FLOAT_EQ (p.filterGraph.resonance, 100.0f);
    EXPECT_EQ (p.frequencyBar.value, 90.0);
    EXPECT_EQ (p.envDepthBar.value, 63.0);
    EXPECT_EQ (p.envelopeGraph.envelope.attack, 10);
    EXPECT_EQ (p.envelopeGraph.envelope.sustain, 64);

    // As with the velocity switch, only a raw 1 means on. The second 1 turns the toggle on again,
    // so the 2 after it has to cause a real change to off.
    const struct
    {
        int value;
        bool on;
    } restarts[] = { { 1, true }, { 256, false }, { 0, false }, { 1, true }, { 2, false } };
    for (const auto& r : restarts)
    {
        p.onDataChanged (&f.sound, Sound_FilterEnvRestart, r.value);
        EXPECT_EQ (p.restartToggle.getToggleState(), r.on) << r.value;
        EXPECT_EQ (p.envelopeGraph.restart, r.on) << r.value;
    }

    // Filter types from the instrument are clamped before they pick a button.
    const struct
    {
        int value, type;
    } types[] = { { 3 << 8, 3 }, { 6 << 8, 6 }, { 9 << 8, 6 }, { -256, 0 }, { 0x7fff, 6 } };
    for (const auto& t : types)
    {
        p.onDataChanged (&f.sound, Sound_FilterType, t.value);
        EXPECT_EQ (p.filterTypeSelector.getFilterType(), t.type) << t.value;
        EXPECT_EQ (p.filterGraph.filterType, t.type) << t.value;
    }
}

TEST (FilterPage, EditsWriteTheirDeviceValues)
{
    EnvelopeFixture f;
    auto& p = f.page;
    f.rig->tick();
    // Writing reverses the reading rule: the value goes into the upper byte, and env depth first
    // gets 64 added, so 63 becomes 127 << 8 = 32512. The lower byte is written as zero.
    const struct
    {
        juce::Slider* box;
        double v;
        juce::Identifier id;
        int written;
    } cases[] = {
        { &p.attackBox, 5, Sound_FilterAttack, 5 << 8 },         { &p.decayBox, 127, Sound_FilterDecay, 127 << 8 },
        { &p.sustainBox, 1, Sound_FilterSustain, 1 << 8 },       { &p.releaseBox, 77, Sound_FilterRelease, 77 << 8 },
        { &p.resonanceBox, 12, Sound_FilterResonance, 12 << 8 }, { &p.envDepthBox, 0, Sound_FilterEnvDepth, 16384 },
        { &p.envDepthBox, -64, Sound_FilterEnvDepth, 0 },        { &p.envDepthBox, 63, Sound_FilterEnvDepth, 32512 },
    };
    for (const auto& c : cases)
    {
        // A JUCE slider sends no notification when its value does not change, so the box is first
        // moved silently to some other value. For a target equal to the minimum that is one above
        // it, otherwise the minimum itself.
        c.box->setValue (c.v == c.box->getMinimum() ? c.v + 1 : c.box->getMinimum(), juce::dontSendNotification);
        // The synchronous notification runs the page's write before setValue returns, so the Sound
        // can be read on the next line.
        c.box->setValue (c.v, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (f.sound, c.id), c.written) << c.id.toString() << " " << c.v;
    }
    EXPECT_EQ (p.attackBar.value, 5.0) << "envelope bars follow the box";

    // Typing a frequency moves the handle at once; the bar waits for the echo.
    const double barBefore = p.frequencyBar.value;
    // Choosing between 40 and 41 guarantees a change, whatever frequency the tick put in the box,
    // so the edit is sure to notify.
    p.frequencyBox.setValue (p.frequencyBox.getValue() == 40 ? 41 : 40, juce::sendNotificationSync);
    const int typed = (int) p.frequencyBox.getValue();
    EXPECT_FLOAT_EQ (p.filterGraph.frequency, (float) typed);
    EXPECT_EQ (p.frequencyBar.value, barBefore);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterFrequency), typed << 8);

    // The restart toggle writes a plain 0 or 1.
    p.onDataChanged (&f.sound, Sound_FilterEnvRestart, 0);
    clickOn (p.restartToggle);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterEnvRestart), 1);
    EXPECT_TRUE (p.envelopeGraph.restart);
    clickOn (p.restartToggle);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterEnvRestart), 0);

    // The filter type selector writes type << 8.
    p.filterTypeSelector.setFilterType (4, true);
    // The selector's change reaches the page through the message queue, so the write can be
    // checked only after the posted messages have been delivered.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (valueOf (f.sound, Sound_FilterType), 4 << 8);
    EXPECT_EQ (p.filterGraph.filterType, 4);
}

TEST (FilterPage, GraphDragsWriteEveryValueTheyCarry)
{
    EnvelopeFixture f;
    auto& p = f.page;
    f.rig->tick();
    // The filter handle: both values, also the unchanged one.
    p.filterGraph.frequency = 33.7f;
    p.filterGraph.resonance = (float) p.resonanceBox.getValue();
    // The Sound is given a resonance behind the page's back. After the drag it must hold the box's
    // value again, which shows that the handle writes resonance even though its position on that
    // axis did not move.
    f.sound.setValueFromMachine (Sound_FilterResonance, 1 << 8, false);
    p.sourceUpdated (p.filterGraph);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterFrequency), 33 << 8);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterResonance), (int) p.resonanceBox.getValue() << 8);
    EXPECT_EQ (p.frequencyBox.getValue(), 33.0);
    // Unlike a typed frequency, a drag updates the bar at once, without waiting for an echo.
    EXPECT_EQ (p.frequencyBar.value, 33.0);

    // An envelope point: all four stages.
    auto& env = p.envelopeGraph.envelope;
    env.attack = 11;
    env.decay = 22;
    env.sustain = 33;
    env.release = 44;
    // A single notification covers the whole envelope, so all four stages are expected in the
    // Sound after this one call.
    p.sourceUpdated (p.envelopeGraph);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterAttack), 11 << 8);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterDecay), 22 << 8);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterSustain), 33 << 8);
    EXPECT_EQ (valueOf (f.sound, Sound_FilterRelease), 44 << 8);
    EXPECT_EQ (p.releaseBox.getValue(), 44.0);
}

TEST (FilterPage, RightClickTargetsTheBoxesAndSelectorOnly)
{
    EnvelopeFixture f;
    auto& p = f.page;
    // Positions are in page coordinates. An empty identifier means that the spot has no parameter
    // to offer, which holds for the toggle and both graphs even though they display parameters.
    const struct
    {
        juce::Component* c;
        juce::Identifier id;
    } cases[] = {
        { &p.attackBox, Sound_FilterAttack },
        { &p.releaseBox, Sound_FilterRelease },
        { &p.resonanceBox, Sound_FilterResonance },
        { &p.frequencyBox, Sound_FilterFrequency },
        { &p.envDepthBox, Sound_FilterEnvDepth },
        { &p.filterTypeSelector, Sound_FilterType },
        { &p.restartToggle, {} },
        { &p.envelopeGraph, {} },
        { &p.filterGraph, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.findRightClickTarget (c.c->getBounds().getCentre()), c.id) << c.id.toString();

    // A right click on the Frequency box opens the menu for frequency.
    int shown = 0;
    // The runner receives each menu in place of showing it, and returning 0 is JUCE's result for a
    // menu closed without a choice. The lambda refers to shown, so that counter has to outlive the
    // runner.
    ScopedMenuRunner runner (
        [&shown] (juce::PopupMenu& m)
        {
            shown += m.getNumItems() > 0 ? 1 : 0;
            return 0;
        });
    rightClickOn (p, p.frequencyBox);
    EXPECT_EQ (p.menu.getParameterId(), Sound_FilterFrequency);
    // These two clicks land on spots without a target, so the count has to stay at the 1 left by
    // the frequency box.
    rightClickOn (p, p.restartToggle);
    rightClickOn (p, p.filterGraph);
    EXPECT_EQ (shown, 1);
}

TEST (AmpPage, LayoutAtItsWorkedSize)
{
    AmpFixture f;
    auto& p = f.page;
    // The inset of 8 leaves 424 pixels. The envelope row has five columns of 84 (424 / 5, cut),
    // with auto gate in the third and infinite in the fifth. Toggles are 16 wide and centred,
    // hence the offset (84 - 16) / 2 = 34. The knob rows have three columns of 141, so level
    // starts at 8 + 2 * 141 = 290.
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> r;
        const char* what;
    } cases[] = {
        { &p.attackLabel, { 8, 194, 84, 12 }, "attack label" },
        { &p.attackBox, { 8, 206, 84, 20 }, "attack box" },
        { &p.attackBar, { 38, 226, 24, 8 }, "attack bar" },
        { &p.autoGateToggle, { 8 + 2 * 84 + 34, 214, 16, 8 }, "auto gate toggle" },
        { &p.decayBox, { 8 + 3 * 84, 206, 84, 20 }, "decay box" },
        { &p.infiniteToggle, { 8 + 4 * 84 + 34, 214, 16, 8 }, "infinite toggle" },
        { &p.title, { 8, 8, 424, 20 }, "title" },
        { &p.envelopeGraph, { 16, 36, 404, 150 }, "graph" },
        { &p.panLabel, { 8, 284, 141, 20 }, "pan label" },
        { &p.pan, { 8, 304, 141, 54 }, "pan" },
        { &p.level, { 290, 304, 141, 54 }, "level" },
        { &p.overdriveLabel, { 8, 367, 141, 20 }, "overdrive label" },
        { &p.overdrive, { 8, 388, 141, 56 }, "overdrive" },
        { &p.delaySend, { 153, 386, 133, 58 }, "delay" },
        { &p.reverbSend, { 302, 386, 119, 58 }, "reverb" },
    };
    for (const auto& c : cases)
        expectBounds (*c.c, c.r, c.what);
    for (int h : { 0, 9, 50, 120 })
    {
        p.setSize (30, h);
        for (auto* c : p.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << h;
    }
}

TEST (AmpPage, AutoGateAndInfiniteRememberTheirStage)
{
    AmpFixture f;
    auto& p = f.page;
    // Device to control.
    const struct
    {
        juce::Identifier id;
        int value;
        TextBoxSlider* box;
        LabeledOnOffButton* toggle;
        double shown;
        bool special;
    } cases[] = {
        { Sound_AmpHold, 0, &p.holdBox, &p.autoGateToggle, 1, true },
        { Sound_AmpHold, 5 << 8, &p.holdBox, &p.autoGateToggle, 5, false },
        { Sound_AmpHold, 127 << 8, &p.holdBox, &p.autoGateToggle, 127, false },
        { Sound_AmpDecay, 127 << 8, &p.decayBox, &p.infiniteToggle, 126, true },
        { Sound_AmpDecay, 0, &p.decayBox, &p.infiniteToggle, 0, false },
        { Sound_AmpDecay, 126 << 8, &p.decayBox, &p.infiniteToggle, 126, false },
    };
    for (const auto& c : cases)
    {
        p.onDataChanged (&f.sound, c.id, c.value);
        EXPECT_EQ (c.box->getValue(), c.shown) << c.id.toString() << " " << c.value;
        EXPECT_EQ (c.toggle->getToggleState(), c.special) << c.id.toString() << " " << c.value;
        EXPECT_EQ (c.box->isEnabled(), !c.special) << c.id.toString() << " " << c.value;
    }
}

TEST (AmpPage, SpecialTogglesWriteAndRestore)
{
    {
        // Never switched on since the page was built: switching off restores 1 and 126.
        AmpFixture f;
        // The special states arrive from the device and not from a click, so the page has had no
        // chance to remember an earlier stage value.
        f.page.onDataChanged (&f.sound, Sound_AmpHold, 0);
        f.page.onDataChanged (&f.sound, Sound_AmpDecay, 127 << 8);
        clickOn (f.page.autoGateToggle);
        EXPECT_EQ (valueOf (f.sound, Sound_AmpHold), 1 << 8);
        clickOn (f.page.infiniteToggle);
        EXPECT_EQ (valueOf (f.sound, Sound_AmpDecay), 126 << 8);
        // The written value is passed back to the page as the poll would do it, and the toggle and
        // the box's enabled state are checked after that.
        f.echo (Sound_AmpHold);
        EXPECT_FALSE (f.page.autoGateToggle.getToggleState());
        EXPECT_TRUE (f.page.holdBox.isEnabled());
    }
    AmpFixture f;
    auto& p = f.page;
    // Ordinary values have to be in the boxes before the toggles are clicked, because these are
    // what the page must remember.
    p.onDataChanged (&f.sound, Sound_AmpHold, 5 << 8);
    p.onDataChanged (&f.sound, Sound_AmpDecay, 40 << 8);
    clickOn (p.autoGateToggle);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpHold), 0);
    // After this echo the hold box shows 1, so the 5 restored by the next click has to come from
    // the remembered value and not from the box.
    f.echo (Sound_AmpHold);
    EXPECT_FALSE (p.holdBox.isEnabled());
    clickOn (p.autoGateToggle);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpHold), 5 << 8);

    clickOn (p.infiniteToggle);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpDecay), 127 << 8);
    f.echo (Sound_AmpDecay);
    EXPECT_EQ (p.decayBox.getValue(), 126.0);
    // The box reads 126 at this point, yet 40 is written: the echo of the infinite state must not
    // replace the remembered decay.
    clickOn (p.infiniteToggle);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpDecay), 40 << 8);
}

TEST (AmpPage, ConversionsAndHighlights)
{
    AmpFixture f;
    auto& p = f.page;
    // Pan runs from -64 to 63 and is stored with 64 added: 0 becomes 64 << 8, -64 becomes 0 and 63
    // becomes 127 << 8. The other knobs are stored without an offset.
    const struct
    {
        BaseKnob* knob;
        double v;
        juce::Identifier id;
        int written;
    } writes[] = {
        { &p.pan, 0, Sound_AmpPan, 64 << 8 },         { &p.pan, -64, Sound_AmpPan, 0 },
        { &p.pan, 63, Sound_AmpPan, 127 << 8 },       { &p.accent, 99, Sound_AccentLevel, 99 << 8 },
        { &p.level, 127, Sound_AmpVolume, 127 << 8 },
    };
    for (const auto& w : writes)
    {
        // The callback is called directly with the value, so the conversion is tested without
        // moving the knob. An edit also sets the highlight to its full 1.
        p.knobValueChanged (*w.knob, w.v);
        EXPECT_EQ (valueOf (f.sound, w.id), w.written) << w.id.toString() << " " << w.v;
        EXPECT_FLOAT_EQ (w.knob->highlight, 1.0f);
    }
    p.onDataChanged (&f.sound, Sound_AmpPan, 0);
    EXPECT_EQ (p.pan.getValue(), -64.0);

    const struct
    {
        DrawnRotarySlider* s;
        juce::Identifier id;
    } drawn[] = { { &p.overdrive, Sound_AmpOverdrive }, { &p.delaySend, Sound_AmpDelaySend }, { &p.reverbSend, Sound_AmpReverbSend } };
    for (const auto& d : drawn)
    {
        p.onDataChanged (&f.sound, d.id, 20 << 8);
        // The value -0.5 is a marker: if it survives the next delivery, the highlight was not
        // touched. Adding 77 changes only the lower byte, so the slider still stands at 20 and
        // must not light up, while 21 << 8 must.
        d.s->highlight = -0.5f;
        p.onDataChanged (&f.sound, d.id, (20 << 8) + 77);
        EXPECT_FLOAT_EQ (d.s->highlight, -0.5f) << d.id.toString() << ": an unchanged value does not highlight";
        p.onDataChanged (&f.sound, d.id, 21 << 8);
        EXPECT_FLOAT_EQ (d.s->highlight, 1.0f) << d.id.toString();
        EXPECT_EQ (d.s->getValue(), 21.0);
        d.s->setValue (90, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (f.sound, d.id), 90 << 8) << d.id.toString();
    }
    // The timer fades every highlight to below zero and then stops.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    EXPECT_LT (p.overdrive.highlight, 0.0f);
    EXPECT_LT (p.pan.highlight, 0.0f);
}

TEST (AmpPage, GraphDragWritesThroughTheBoxes)
{
    AmpFixture f;
    auto& p = f.page;
    // The boxes need known positions first, because the graph's values are compared with them to
    // decide what gets written.
    p.onDataChanged (&f.sound, Sound_AmpAttack, 10 << 8);
    p.onDataChanged (&f.sound, Sound_AmpHold, 30 << 8);
    p.onDataChanged (&f.sound, Sound_AmpDecay, 50 << 8);
    // The instrument's hold differs from the box: an unchanged box must not write over it.
    f.sound.setValueFromMachine (Sound_AmpHold, 31 << 8, false);
    // Fractions are cut off: 12.6 becomes 12, and 30.2 becomes 30, which the hold box already
    // shows. No write follows for hold, so the Sound keeps 31 << 8. The filter handle behaves
    // differently and writes its unchanged value too.
    p.envelopeGraph.attack = 12.6f;
    p.envelopeGraph.hold = 30.2f;
    p.envelopeGraph.decay = 60.0f;
    p.sourceUpdated (p.envelopeGraph);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpAttack), 12 << 8);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpHold), 31 << 8);
    EXPECT_EQ (valueOf (f.sound, Sound_AmpDecay), 60 << 8);
    EXPECT_EQ (p.decayBar.value, 60.0) << "the bars follow their boxes";
}

TEST (AmpPage, RightClickTargetsOnlyTheValueControls)
{
    AmpFixture f;
    auto& p = f.page;
    // The toggles return an empty identifier although they write the same parameters as the hold
    // and decay boxes, so a right click has to land on the box itself.
    const struct
    {
        juce::Component* c;
        juce::Identifier id;
    } cases[] = {
        { &p.attackBox, Sound_AmpAttack },
        { &p.holdBox, Sound_AmpHold },
        { &p.decayBox, Sound_AmpDecay },
        { &p.overdrive, Sound_AmpOverdrive },
        { &p.pan, Sound_AmpPan },
        { &p.accent, Sound_AccentLevel },
        { &p.level, Sound_AmpVolume },
        { &p.delaySend, Sound_AmpDelaySend },
        { &p.reverbSend, Sound_AmpReverbSend },
        { &p.autoGateToggle, {} },
        { &p.infiniteToggle, {} },
        { &p.envelopeGraph, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.findRightClickTarget (c.c->getBounds().getCentre()), c.id) << c.id.toString();
}
} // namespace tltest
