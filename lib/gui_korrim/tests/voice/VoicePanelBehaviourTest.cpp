// The scheme's behaviours on the panels that show them: layouts, the change highlight, drags, the
// right-click menu and its reset, double clicks, the refresh on show, track binding, bad instrument values
// and the rendered panels.

#include "VoicePanelFixture.h"

#include "gui_harness/RenderHarness.h"
#include "gui_harness/XTestInput.h"
#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/RimshotClapPanels.h"
#include "gui_korrim/SnareDrumPanels.h"
#include "gui_korrim/TomPanels.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "gui_korrim/VoicePanels.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest::voice
{
using namespace Korrim;
using R = juce::Rectangle<int>;

namespace
{
// Index of the kit sound that the tests bind to by default. On::sound() reads this same constant,
// so values written as the instrument and the panel meet on one model object.
constexpr int track = 1;

// A started rig with one panel of class P on it. Members are built in declaration order, so the
// rig stands before the panel that needs its processor, and it is destroyed after the panel.
template <typename P>
struct On
{
    explicit On (int trackIndex = track) : rig (startedRig()), panel (rig->processor(), trackIndex) { rig->tick(); }
    Sound& sound() { return rig->model().getKit().getSound (track); }
    // Needs an id that belongs to the panel and whose control has a knob, since both pointers are
    // followed directly. Selectors and the transient pair are reached through widgets().
    BaseKnob& knob (const juce::Identifier& id) { return *panel.findControl (id)->getKnob(); }
    std::vector<juce::Component*> widgets (const juce::Identifier& id) { return panel.findControl (id)->getHitTargets(); }
    // Plays the instrument: the value goes into the model, and the tick then carries it to the
    // panel. Values are 256 times the number shown, so 40 * 256 puts a plain knob at 40.
    void fromDevice (const juce::Identifier& id, int value)
    {
        sound().setValueFromMachine (id, value, false);
        rig->tick();
    }
    std::unique_ptr<KorrimEditorRig> rig;
    P panel;
};

/** Records every menu shown (the parameter it was for), answering `answer`. */
struct MenuAnswers
{
    // The runner's lambda holds this object's address, so the object must stay where it was built.
    // `answer` is the item id given back for a menu; 0 stands for a dismissed one.
    MenuAnswers (VoicePanel& p, int answerWith)
        : panel (p),
          answer (answerWith),
          runner (
              [this] (juce::PopupMenu&)
              {
                  // The runner is handed just the popup, so the parameter is read from the panel's
                  // menu object, which must be set up before the popup is run.
                  shownFor.push_back (panel.getModulationMenu().getParameterId().toString());
                  return answer;
              })
    {
    }
    VoicePanel& panel;
    int answer;
    std::vector<juce::String> shownFor;
    // Declared last, so it is built after the members its lambda uses and goes away before them.
    ScopedMenuRunner runner;
};

// Walks the tree below c, checking children at every depth but not c itself, whose size the caller
// sets. `where` is passed down unchanged, so a failure names the panel and the size.
void expectNoNegativeSizes (juce::Component& c, const juce::String& where)
{
    for (auto* child : c.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0) << where;
        EXPECT_GE (child->getHeight(), 0) << where;
        expectNoNegativeSizes (*child, where);
    }
}
} // namespace

TEST (VoicePanelLayout, ClassicGridAtAnOddWidth)
{
    On<BassDrumClassicPanel> f;
    f.panel.setBounds (0, 0, 803, 96);
    // Knob columns: label (x, 0, cw, 20), knob (x, 20, cw, 54), cw = 100; the last 3 pixels stay empty.
    const struct
    {
        const juce::Identifier& id;
        int column;
    } knobs[] = { { Sound_BdClassicTune, 0 },      { Sound_BdClassicSweepTime, 1 }, { Sound_BdClassicSweepDepth, 2 },
                  { Sound_BdClassicDecayTime, 3 }, { Sound_BdClassicHoldTime, 5 },  { Sound_BdClassicLevel, 7 } };
    // Labels are reached by control index and knobs by id, so the outer loop finds the index at
    // which a listed id sits.
    for (std::size_t i = 0; i < f.panel.getNumControls(); ++i)
        for (const auto& k : knobs)
            if (f.panel.getControl (i).getId() == k.id)
            {
                EXPECT_EQ (f.knob (k.id).getBounds(), R (k.column * 100, 20, 100, 54)) << k.id.toString();
                EXPECT_EQ (f.panel.getLabel (i)->getBounds(), R (k.column * 100, 0, 100, 20)) << k.id.toString();
            }
    // Column 4 holds a selector in place of a knob, and it starts 2 pixels above the panel's top
    // edge.
    EXPECT_EQ (f.widgets (Sound_BdClassicWaveform)[0]->getBounds(), R (400, -2, 100, 70));
    const auto transient = f.widgets (Sound_BdClassicTransient);
    // The top is 10 + 38 / 2 = 29. The selector ends at x = 654 while the slider starts at 648, a
    // 6-pixel overlap that the right-click test aims at.
    EXPECT_EQ (transient[0]->getBounds(), R (602, 10 + (62 - 24) / 2, 52, 24));
    EXPECT_EQ (transient[1]->getBounds(), R (648, 5, 60, 92));
    EXPECT_EQ (f.panel.getLabel (6)->getBounds(), R (600, 0, 100, 20));
    int rightmost = 0;
    for (auto* c : f.panel.getChildren())
        rightmost = std::max (rightmost, c->getRight());
    EXPECT_EQ (rightmost, 800);

    f.panel.setBounds (0, 0, 803, 12); // shorter than the label: the transient cells shrink with it
    EXPECT_EQ (f.panel.getLabel (6)->getBounds(), R (600, 0, 100, 12));
    // The top is 10 + (-32) / 2 = -6: the selector keeps its 24 pixels and slides up past the
    // edge. The slider's height follows the panel instead, 96 - 4 = 92 before and 12 - 4 = 8 now.
    EXPECT_EQ (transient[0]->getBounds(), R (602, 10 + (-8 - 24) / 2, 52, 24));
    EXPECT_EQ (transient[1]->getBounds(), R (648, 5, 60, 8));
}

TEST (VoicePanelLayout, FmPlasticAndNaturalCells)
{
    auto rig = startedRig();
    BassDrumFMPanel fm (rig->processor(), track);
    fm.setBounds (0, 0, 803, 96);
    EXPECT_EQ (fm.getLabel (2)->getBounds(), R (192, 0, 116, 20)) << "FM Decay Time 8 pixels wider each side";
    EXPECT_EQ (fm.findControl (Sound_BdFmFmDecayTime)->getKnob()->getBounds(), R (200, 20, 100, 54));
    // The sixth cell takes 4 pixels from the seventh: 500 + 104 = 604 and 604 + 96 = 700, so Level
    // still starts on the regular grid.
    EXPECT_EQ (fm.findControl (Sound_BdFmFmSweepTime)->getKnob()->getBounds(), R (500, 20, 104, 54));
    EXPECT_EQ (fm.findControl (Sound_BdFmFmAmount)->getKnob()->getBounds(), R (604, 20, 96, 54));
    EXPECT_EQ (fm.getLabel (6)->getBounds(), R (604, 0, 96, 20));
    EXPECT_EQ (fm.findControl (Sound_BdFmLevel)->getKnob()->getBounds(), R (700, 20, 100, 54));

    BassDrumPlasticPanel plastic (rig->processor(), track);
    plastic.setBounds (0, 0, 803, 96);
    // Labels are sized apart from their widgets and may overlap. Label 3 ends at 398 while label 4
    // starts at 396, and label 5 (503 to 613) runs 11 pixels past its knob (514 to 602) on both
    // sides.
    EXPECT_EQ (plastic.getLabel (3)->getBounds(), R (302, 0, 96, 20));
    EXPECT_EQ (plastic.getLabel (4)->getBounds(), R (396, 0, 108, 20));
    EXPECT_EQ (plastic.findControl (Sound_BdPlasticModulationType)->getHitTargets()[0]->getBounds(), R (400, 28, 100, 58));
    EXPECT_EQ (plastic.getLabel (5)->getBounds(), R (503, 0, 110, 20));
    EXPECT_EQ (plastic.findControl (Sound_BdPlasticModulationLevel)->getKnob()->getBounds(), R (514, 20, 88, 54));
    EXPECT_EQ (plastic.getLabel (6)->getBounds(), R (602, 0, 96, 20));

    SnareDrumFMPanel sdfm (rig->processor(), track);
    sdfm.setBounds (0, 0, 803, 96);
    EXPECT_EQ (sdfm.getLabel (2)->getBounds(), R (198, 0, 104, 20));
    SnareDrumNaturalPanel natural (rig->processor(), track);
    natural.setBounds (0, 0, 803, 96);
    // Label 5 is 4 pixels narrower than its column on both sides and label 6 is 6 pixels wider, so
    // the two share the pixels from 594 to 596.
    EXPECT_EQ (natural.getLabel (5)->getBounds(), R (504, 0, 92, 20));
    EXPECT_EQ (natural.getLabel (6)->getBounds(), R (594, 0, 112, 20));

    // 100 and 103 pixels wide: 12-pixel columns, 4 and 7 pixels empty at the right.
    for (int w : { 100, 103 })
    {
        natural.setBounds (0, 0, w, 96);
        EXPECT_EQ (natural.findControl (Sound_SdNaturalLevel)->getKnob()->getBounds(), R (84, 20, 12, 54)) << w;
    }
}

TEST (VoicePanelLayout, SharpWaveformCellByHeight)
{
    On<BassDrumSharpPanel> f;
    const auto w = f.widgets (Sound_BdSharpWaveform); // the switch, then the selector
    // The rows follow one rule: the label gets min (20, h), the selector starts 8 pixels above the
    // label's end and takes what is left up to 40, and the switch takes the rest up to 24. For h =
    // 70 the heights are 20, 40 and 10; for h = 10 they are 10, 0 and 0.
    const struct
    {
        int h;
        R label, selector, reset;
    } cases[] = {
        { 96, { 600, 0, 100, 20 }, { 600, 12, 100, 40 }, { 602, 60, 96, 24 } },
        { 84, { 600, 0, 100, 20 }, { 600, 12, 100, 40 }, { 602, 60, 96, 24 } },
        { 70, { 600, 0, 100, 20 }, { 600, 12, 100, 40 }, { 602, 60, 96, 10 } },
        { 60, { 600, 0, 100, 20 }, { 600, 12, 100, 40 }, { 602, 60, 96, 0 } },
        { 40, { 600, 0, 100, 20 }, { 600, 12, 100, 20 }, { 602, 40, 96, 0 } },
        { 10, { 600, 0, 100, 10 }, { 600, 2, 100, 0 }, { 602, 10, 96, 0 } },
    };
    for (const auto& c : cases)
    {
        f.panel.setBounds (0, 0, 803, c.h);
        EXPECT_EQ (f.panel.getLabel (6)->getBounds(), c.label) << c.h;
        EXPECT_EQ (w[1]->getBounds(), c.selector) << c.h;
        EXPECT_EQ (w[0]->getBounds(), c.reset) << c.h;
    }
    EXPECT_EQ (f.panel.getChildren().getLast(), w[0]) << "the switch lies in front";
}

TEST (VoicePanelLayout, BassTomFillsFiveColumnsAndTinySizesStayValid)
{
    On<BassTomClassicPanel> f;
    f.panel.setBounds (0, 0, 800, 96);
    const juce::Identifier* ids[] = { &Sound_BtClassicTune, &Sound_BtClassicDecayTime, &Sound_BtClassicSnap, &Sound_BtClassicNoiseLevel,
                                      &Sound_BtClassicLevel };
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (f.knob (*ids[k]).getBounds(), R (k * 100, 20, 100, 54));
    // The columns keep an eighth of the width, 800 / 8 = 100, so five controls leave the right 300
    // pixels empty.
    for (auto* c : f.panel.getChildren())
        EXPECT_LE (c->getRight(), 500);

    // The sizes lie on both sides of the layout's turning points: a column has no width below 8
    // pixels, the label needs 20 pixels of height, the selector's cell 60 and the full switch 84.
    for (const auto& cls : voicePanelClasses())
    {
        auto panel = cls.create (f.rig->processor(), track);
        for (int w : { 0, 1, 7, 8, 20, 39, 41, 803 })
            for (int h : { 0, 5, 19, 20, 59, 60, 61, 83, 84, 96 })
            {
                panel->setBounds (0, 0, w, h);
                expectNoNegativeSizes (*panel, juce::String (cls.table().className) + " " + juce::String (w) + "x" + juce::String (h));
            }
    }
}

TEST (VoicePanelHighlight, FadesOutInThirtyTicksThenRests)
{
    On<SnareDrumClassicPanel> f;
    auto& balance = f.knob (Sound_SdClassicOscBalance);
    // Building the panel may have lit the knob. 40 steps exceed the 30 that a fade takes, so the
    // test begins at rest, which is a negative highlight.
    for (int i = 0; i < 40; ++i)
        f.panel.fadeHighlights();
    ASSERT_LT (balance.highlight, 0.0f);

    // A bipolar knob shows the value less 64: 20 - 64 = -44.
    f.fromDevice (Sound_SdClassicOscBalance, 20 * 256);
    EXPECT_EQ (balance.getValue(), -44.0);
    EXPECT_EQ (balance.highlight, 1.0f);
    for (int i = 0; i < 29; ++i)
        f.panel.fadeHighlights();
    EXPECT_GE (balance.highlight, 0.0f) << "still lit after 29 ticks";
    f.panel.fadeHighlights();
    EXPECT_LT (balance.highlight, 0.0f) << "out after 30";
    const float rest = balance.highlight;
    EXPECT_EQ (VoiceScheme::fadeHighlights ({ &balance }), 0) << "a resting knob is not repainted";
    f.panel.fadeHighlights();
    EXPECT_EQ (balance.highlight, rest);

    // The synchronous notification runs the write before setValue returns, so the model can be
    // read at once: (10 + 64) * 256 = 74 * 256.
    balance.setValue (10.0, juce::sendNotificationSync); // a user edit lights it too
    EXPECT_EQ (balance.highlight, 1.0f);
    EXPECT_EQ (modelValue (f.sound(), Sound_SdClassicOscBalance), 74 * 256);
}

TEST (VoicePanelHighlight, ADeviceValueDuringADragLeavesTheKnobUnderTheMouse)
{
    On<TomClassicPanel> f;
    f.panel.setBounds (0, 0, 904, 96);
    auto& decay = f.knob (Sound_XyClassicDecayTime);
    f.fromDevice (Sound_XyClassicDecayTime, 40 * 256);
    ASSERT_EQ (decay.getValue(), 40.0);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = decay.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    decay.mouseDown (juce::MouseEvent (source, centre, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &decay, &decay, now,
                                       centre, now, 1, false));
    // JUCE gives -1 while no thumb is held, so this proves that the drag has begun; without it the
    // next check would mean nothing.
    ASSERT_GE (decay.getThumbBeingDragged(), 0);
    f.fromDevice (Sound_XyClassicDecayTime, 90 * 256);
    EXPECT_EQ (decay.getValue(), 40.0);
    decay.mouseUp (juce::MouseEvent (source, centre, {}, 1.0f, 0, 0, 0, 0, &decay, &decay, now, centre, now, 1, false));
    // 91 differs from both 40 and the 90 sent during the drag, so it shows that new values arrive
    // again after the release.
    f.fromDevice (Sound_XyClassicDecayTime, 91 * 256);
    EXPECT_EQ (decay.getValue(), 91.0);
}

TEST (VoicePanelMenu, RightClicksOnControlsOnly)
{
    On<BassDrumClassicPanel> f;
    f.panel.setBounds (0, 0, 803, 96);
    MenuAnswers menus (f.panel, 0);

    rightClickAt (f.panel, { 50, 40 });
    EXPECT_EQ (menus.shownFor, (std::vector<juce::String> { "Sound_BdClassicTune" }));
    // The menu keeps the destination number on the same scale as parameter values, 256 per step,
    // hence a low byte of zero.
    EXPECT_EQ (menus.panel.getModulationMenu().destinationValue % 256, 0);
    int destination = 0;
    ASSERT_TRUE (f.sound().getModulationDestination (Sound_BdClassicTune, destination));
    EXPECT_EQ (f.panel.getModulationMenu().destinationValue, destination * 256);

    menus.shownFor.clear();
    rightClickAt (f.panel, { 50, 10 });  // the label
    rightClickAt (f.panel, { 50, 80 });  // below the knob
    rightClickAt (f.panel, { 801, 40 }); // the empty pixels at the right
    leftClickAt (f.panel, { 150, 40 });  // a left click on a knob
    EXPECT_TRUE (menus.shownFor.empty());

    // Where the transient selector and the level slider overlap, the selector comes first.
    rightClickAt (f.panel, { 650, 40 });
    // x = 690 is right of the selector's end at 654 and lies on the slider. Both widgets belong to
    // one control, so both clicks report the same parameter.
    rightClickAt (f.panel, { 690, 40 });
    rightClickAt (f.panel, { 450, 30 });
    EXPECT_EQ (menus.shownFor,
               (std::vector<juce::String> { "Sound_BdClassicTransient", "Sound_BdClassicTransient", "Sound_BdClassicWaveform" }));

    // Bound to the effects object, which registers no bass drum parameter: no menu at all.
    BassDrumClassicPanel onFx (f.rig->processor(), 12);
    onFx.setBounds (0, 0, 803, 96);
    EXPECT_EQ (onFx.getTrackDataObject(), &f.rig->model().getKit().getFx());
    MenuAnswers fxMenus (onFx, 0);
    rightClickAt (onFx, { 50, 40 });
    EXPECT_TRUE (fxMenus.shownFor.empty());
}

TEST (VoicePanelMenu, ResetItemAndDoubleClicksWriteTheDefault)
{
    On<BassDrumSharpPanel> f;
    f.panel.setBounds (0, 0, 904, 96);
    // The defaults are read from the model, so the test does not depend on their numbers.
    int tuneDefault = 0, waveDefault = 0, holdDefault = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_BdSharpTune, tuneDefault));
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_BdSharpWaveform, waveDefault));
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_BdSharpHoldTime, holdDefault));

    f.fromDevice (Sound_BdSharpTune, 3 * 256);
    f.fromDevice (Sound_BdSharpWaveform, 7 * 256);
    {
        MenuAnswers menus (f.panel, ModulationPopupMenu::resetItem);
        rightClickAt (f.panel, f.knob (Sound_BdSharpTune).getBounds().getCentre());
        rightClickAt (f.panel, f.widgets (Sound_BdSharpWaveform)[0]->getBounds().getCentre()); // the "Reset" switch
        EXPECT_EQ (menus.shownFor, (std::vector<juce::String> { "Sound_BdSharpTune", "Sound_BdSharpWaveform" }));
    }
    EXPECT_EQ (modelValue (f.sound(), Sound_BdSharpTune), tuneDefault) << "the default, unconverted";
    EXPECT_EQ (modelValue (f.sound(), Sound_BdSharpWaveform), waveDefault);

    // A dismissed menu writes nothing.
    f.fromDevice (Sound_BdSharpTune, 5 * 256);
    {
        MenuAnswers menus (f.panel, 0);
        rightClickAt (f.panel, f.knob (Sound_BdSharpTune).getBounds().getCentre());
    }
    EXPECT_EQ (modelValue (f.sound(), Sound_BdSharpTune), 5 * 256);

    // Double click and Alt-click return the knobs to default >> 8 (minus 64 when bipolar) and write it.
    f.rig->tick();
    doubleClick (f.knob (Sound_BdSharpTune));
    EXPECT_EQ (f.knob (Sound_BdSharpTune).getValue(), (tuneDefault >> 8) - 64);
    // (n - 64) * 256 + 16384 equals n * 256, as 64 * 256 = 16384. This path drops the default's
    // low byte, unlike the menu's reset, which writes the number as it is.
    EXPECT_EQ (modelValue (f.sound(), Sound_BdSharpTune), ((tuneDefault >> 8) - 64) * 256 + 16384);
    // Starts from a step other than the default, so that the Alt-click has something to change.
    f.fromDevice (Sound_BdSharpHoldTime, (holdDefault >> 8 == 1 ? 2 : 1) * 256);
    clickOn (f.knob (Sound_BdSharpHoldTime), juce::ModifierKeys::altModifier);
    EXPECT_EQ (f.knob (Sound_BdSharpHoldTime).getValue(), holdDefault >> 8);
    EXPECT_EQ (modelValue (f.sound(), Sound_BdSharpHoldTime), (holdDefault >> 8) * 256);
}

TEST (VoicePanelMenu, SnapKnobClampsItsDefaultAndValues)
{
    On<BassTomClassicPanel> f;
    auto& snapKnob = f.knob (Sound_BtClassicSnap);
    int snapDefault = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_BtClassicSnap, snapDefault));
    // Whole steps are taken and then limited to 0 to 3: 600 / 256 = 2, 1024 / 256 = 4 shows as 3,
    // and -512 shows as 0.
    const struct
    {
        int device;
        double shown;
    } shown[] = { { 0, 0 }, { 256, 1 }, { 600, 2 }, { 768, 3 }, { 1024, 3 }, { 32512, 3 }, { -512, 0 } };
    for (const auto& s : shown)
    {
        f.fromDevice (Sound_BtClassicSnap, s.device);
        EXPECT_EQ (snapKnob.getValue(), s.shown) << s.device;
    }
    for (double v : { 0.0, 1.0, 2.0, 3.0 })
    {
        snapKnob.setValue (v, juce::sendNotificationSync);
        EXPECT_EQ (modelValue (f.sound(), Sound_BtClassicSnap), (int) v * 256);
    }
    f.fromDevice (Sound_BtClassicSnap, 768);
    doubleClick (snapKnob);
    // The expected value is limited in the same way, so a default beyond step 3 would put the knob
    // at 3.
    EXPECT_EQ (snapKnob.getValue(), juce::jlimit (0, 3, snapDefault >> 8));
}

TEST (VoicePanelBinding, TrackIndexAndRefreshOnShow)
{
    auto rig = startedRig();
    auto& kit = rig->model().getKit();
    // Indices 0 to 11 pick that sound and 12 the effects object; larger ones fall back to sound 11
    // and negative ones to sound 0. Addresses are compared, so the panel must hold the kit's own
    // object.
    const struct
    {
        int index;
        MachineDataObject* object;
    } cases[] = { { 0, &kit.getSound (0) },   { 11, &kit.getSound (11) },  { 12, &kit.getFx() },
                  { 13, &kit.getSound (11) }, { 400, &kit.getSound (11) }, { -1, &kit.getSound (0) } };
    for (const auto& c : cases)
    {
        RimshotClassicPanel p (rig->processor(), c.index);
        EXPECT_EQ (p.getTrackDataObject(), c.object) << c.index;
    }

    // Shown for the first time, a panel reads every watched value without waiting for the poll.
    auto& sound = kit.getSound (4);
    sound.setValueFromMachine (Sound_RsClassicSymmetry, 78 * 256, false);
    sound.setValueFromMachine (Sound_RsClassicDecayTime, 33 * 256, false);
    RimshotClassicPanel panel (rig->processor(), 4);
    panel.setBounds (0, 0, 904, 96);
    // Hidden before it gets a window, so that the later setVisible (true) is its first showing.
    panel.setVisible (false);
    panel.addToDesktop (0);
    EXPECT_EQ (panel.findControl (Sound_RsClassicDecayTime)->getKnob()->getValue(), 0.0) << "nothing read while hidden";
    panel.setVisible (true);
    EXPECT_EQ (panel.findControl (Sound_RsClassicSymmetry)->getKnob()->getValue(), 14.0);
    EXPECT_EQ (panel.findControl (Sound_RsClassicDecayTime)->getKnob()->getValue(), 33.0);
    // No tick follows, so 34 has to come from the refresh on showing.
    sound.setValueFromMachine (Sound_RsClassicDecayTime, 34 * 256, false);
    panel.setVisible (false);
    panel.setVisible (true);
    EXPECT_EQ (panel.findControl (Sound_RsClassicDecayTime)->getKnob()->getValue(), 34.0) << "each showing reads again";
    panel.removeFromDesktop();
}

TEST (VoicePanelBinding, MouseWheelFollowsTheSharedPreference)
{
    On<BassDrumClassicPanel> f;
    auto& tune = f.knob (Sound_BdClassicTune);
    auto* level = dynamic_cast<VerticalSlider*> (f.widgets (Sound_BdClassicTransient)[1]);
    ASSERT_NE (level, nullptr);
    // The shared value tells its listeners asynchronously.
    f.rig->preferences->setSliderMouseWheel (true);
    EXPECT_TRUE (waitUntil ([&] { return tune.isScrollWheelEnabled() && level->slider->isScrollWheelEnabled(); }));
    // Both settings are tried, so whichever state the widgets started in, a change must have
    // reached them.
    f.rig->preferences->setSliderMouseWheel (false);
    EXPECT_TRUE (waitUntil ([&] { return !tune.isScrollWheelEnabled() && !level->slider->isScrollWheelEnabled(); }));
}

// Real pointer input through the X server and the framework's dispatch, on a desktop window: the panel
// hears its children's right clicks.
TEST (VoicePanelMenuE2E, RightClicksThroughTheWindowOpenTheMenuAndResetReachesTheInstrument)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();

    On<BassDrumSharpPanel> f;
    f.panel.setBounds (40, 40, 904, 96);
    f.panel.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.panel.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return f.panel.isShowing() && f.panel.getPeer() != nullptr; }, 5000));

    int holdDefault = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_BdSharpHoldTime, holdDefault));
    // A value other than the default, so that the reset has something to write: 5 * 256, or 6 *
    // 256 if 5 * 256 is the default.
    f.fromDevice (Sound_BdSharpHoldTime, holdDefault == 5 * 256 ? 6 * 256 : 5 * 256);
    MenuAnswers menus (f.panel, ModulationPopupMenu::resetItem);
    // Counted after the device value above, so that the wait at the end concerns the writes made
    // from here on.
    const auto before = f.rig->numRealtimeWrites();

    // The pointer's arrival shows that the window is mapped where the clicks go; the last click's
    // release shows that every click before it has been handled.
    struct Releases : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override { ++count; }
        int count = 0;
    } releases;
    auto& level = f.knob (Sound_BdSharpLevel);
    // The flag includes the knob's nested children, since the click may land on one of them.
    level.addMouseListener (&releases, true);
    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (f.knob (Sound_BdSharpHoldTime)),
                                    [&] { return f.knob (Sound_BdSharpHoldTime).isMouseOver (true); }));
    // In X, button 3 is the right one and button 1 the left.
    input.click (XTestInput::centreOf (f.knob (Sound_BdSharpHoldTime)), 3);
    input.click (XTestInput::centreOf (*f.widgets (Sound_BdSharpWaveform)[0]), 3); // the "Reset" switch
    input.click (XTestInput::onScreen (f.panel, { 50, 8 }), 3);                    // a label
    input.click (XTestInput::centreOf (f.knob (Sound_BdSharpLevel)), 1);           // a left click
    ASSERT_TRUE (waitUntil ([&] { return menus.shownFor.size() >= 2 && releases.count >= 1; }, 5000));
    // `releases` is destroyed before the panel, so the knob must let go of it first.
    level.removeMouseListener (&releases);
    // Handles what is still queued, so that a menu opened by the label or by the left click would
    // be counted below.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (menus.shownFor, (std::vector<juce::String> { "Sound_BdSharpHoldTime", "Sound_BdSharpWaveform" }));
    EXPECT_EQ (modelValue (f.sound(), Sound_BdSharpHoldTime), holdDefault);
    EXPECT_TRUE (f.rig->waitForRealtimeWrite (before, [&] (const RealtimeWrite& w) { return w.value == holdDefault; }));
    f.panel.removeFromDesktop();
}

TEST (VoicePanelBadInput, OutOfRangeInstrumentValuesShowClamped)
{
    auto rig = startedRig();
    auto& sound = rig->model().getKit().getSound (track);
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        auto panel = e.make (rig->processor(), track);
        panel->setBounds (0, 0, 904, 96);
        // The model keeps instrument values within their ranges; the panel does not rely on it.
        for (int d : { -65535, -32768, -257, -1, 32767, 32768, 40000, 65535 })
            for (const auto& c : e.controls)
            {
                // Hands the number straight to the panel, past the model's own limits, so the
                // panel's clamping is what is tested. 40000 / 256 = 156 shows as 127 on a plain
                // knob.
                panel->onDataChanged (&sound, juce::Identifier (c.id), d);
                EXPECT_EQ (shownState (*panel->findControl (juce::Identifier (c.id))), expectedState (c.kind, d)) << c.id << " " << d;
            }
        for (int d : { -65535, 65535 })
            for (const auto& c : e.controls)
            {
                sound.setValueFromMachine (juce::Identifier (c.id), d, false);
                rig->tick();
                // The model may have limited d, so the expected text is worked out from the value
                // it now holds.
                int held = 0;
                ASSERT_TRUE (sound.getValue (juce::Identifier (c.id), held));
                EXPECT_EQ (shownState (*panel->findControl (juce::Identifier (c.id))), expectedState (c.kind, held)) << c.id << " " << d;
            }
        // The panels in this loop share one sound, so the round ends with its values back at 0.
        for (const auto& c : e.controls)
            sound.setValueFromMachine (juce::Identifier (c.id), 0, false);
        rig->tick();
    }
}

TEST (VoicePanelRender, GoldenImages)
{
    auto rig = startedRig();
    auto& sound = rig->model().getKit().getSound (track);
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        // The row index feeds fixtureValue, so moving a row in the table changes the picture.
        for (std::size_t i = 0; i < e.controls.size(); ++i)
            sound.setValueFromMachine (juce::Identifier (e.controls[i].id), fixtureValue (e.controls[i].kind, (int) i), false);
        auto panel = e.make (rig->processor(), track);
        panel->setHue (14); // as the machine page gives it
        rig->tick();
        // 40 steps outlast the 30 of a fade, so no highlight from the tick remains in the picture.
        for (int i = 0; i < 40; ++i)
            panel->fadeHighlights();
        // 904 / 8 = 113, so a panel of eight columns has no empty pixels at the right. The class
        // name picks the stored image.
        expectMatchesGolden (RenderHarness::snapshot (*panel, 904, 96), e.className);
    }
}
} // namespace tltest::voice

namespace tltest::voice
{
TEST (VoicePanelMenu, NegativeDestinationsAreScaledNotShifted)
{
    auto rig = startedRig();
    auto& sound = rig->model().getKit().getSound (track);
    int destination = 0;
    // The call succeeds for a registered parameter even when the number it yields is negative, so
    // success alone does not mean that there is a destination.
    ASSERT_TRUE (sound.getModulationDestination (Sound_Velocity, destination));
    ASSERT_LT (destination, 0) << "a registered parameter without a destination";

    ModulationPopupMenu menu (&rig->model().getKit(), track, true);
    std::vector<juce::String> written;
    int shown = 0;
    {
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                ++shown;
                return (int) ModulationPopupMenu::lfoItem;
            });
        EXPECT_EQ (VoiceScheme::showModulationMenu (menu, &sound, Sound_Velocity,
                                                    [&] (const juce::Identifier& id, int) { written.push_back (id.toString()); }),
                   ModulationPopupMenu::lfoItem);
    }
    EXPECT_EQ (shown, 1) << "a negative destination still gets the menu";
    // Multiplying is well defined for negative numbers: -1 would give -256. Shifting a negative
    // number left was undefined before C++20.
    EXPECT_EQ (menu.destinationValue, destination * 256);
    EXPECT_TRUE (written.empty()) << "only the reset item writes through the panel";
    int lfoDestination = 0;
    ASSERT_TRUE (sound.getValue (Sound_LfoDest, lfoDestination));
    EXPECT_EQ (lfoDestination, std::max (destination * 256, 0)) << "the LFO slot takes the scaled number (within its range)";

    // An identifier the object does not register opens nothing.
    ScopedMenuRunner never (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return 0;
        });
    // -1 says that no menu was opened, which sets it apart from 0, the answer for a dismissed
    // menu.
    EXPECT_EQ (
        VoiceScheme::showModulationMenu (menu, &sound, juce::Identifier ("Sound_NoSuchParameter"), [] (const juce::Identifier&, int) {}),
        -1);
    EXPECT_EQ (VoiceScheme::showModulationMenu (menu, nullptr, Sound_BdClassicTune, [] (const juce::Identifier&, int) {}), -1);
    EXPECT_EQ (shown, 1);
}
} // namespace tltest::voice
