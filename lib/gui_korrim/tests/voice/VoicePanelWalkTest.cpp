// Walks the fifteen voice panels against their descriptions: what each control is and shows, where it
// stands, which parameter it follows and writes, and in which order a right click tries the controls.

#include "VoicePanelFixture.h"

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/CymbalCowbellPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/NoiseImpulsePanels.h"
#include "gui_korrim/VoicePanels.h"
#include "gui_korrim/SmallChoiceSelector.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest::voice
{
using namespace Korrim;

namespace
{
// The panel and the Sound that the tests feed and read must belong to the same track, or a value
// set in one would not show in the other.
constexpr int track = 2;

/** A device value that each kind shows differently from 0, off the 256 grid so that a value written
    back would show in the model. */
int distinctValue (Kind kind)
{
    // The remainder is what reveals a write back: 77 * 256 + 5 = 19717 shows as 77, and a knob
    // writing 77 back would leave 19712 in the model. The kinds whose value is a whole multiple of
    // 256 would write the same number again, so for them only the check of sent writes can tell.
    switch (kind)
    {
        case Kind::uni: return 77 * 256 + 5;
        case Kind::bip: return (64 + 21) * 256 + 3;
        case Kind::snap: return 600;
        case Kind::wave3: return 2 * 256;
        case Kind::modtype: return 256;
        case Kind::sharp: return 9 * 256;          // button 4, free running
        case Kind::transient: return 13 * 256 + 1; // "B1", level 2
        case Kind::onoff: return 256;              // the model holds 0..256
        case Kind::ride: return 2 * 256 + 5;
        case Kind::polarity: return 256;
        case Kind::decay: return 77 * 256 + 5;
        case Kind::config: return 45 * 256 + 5;
    }
    // Reached only by a kind missing from the switch. The control then shows the same as before,
    // and the walk's check that its state changed fails.
    return 0;
}

// One panel on its own started rig, with every control's parameter at device value 0. The tests
// rely on that start: they compare against the states shown for 0, and turn() counts on switches
// being off and Reset being on.
struct PanelOnRig
{
    explicit PanelOnRig (const ExpectedPanel& e)
        : rig (startedRig()), sound (rig->model().getKit().getSound (track)), panel (e.make (rig->processor(), track))
    {
        // 904 is 8 * 113, so the eight columns divide the width without a remainder.
        panel->setBounds (0, 0, 904, 96);
        // The zeros come in as values from the machine, not as edits in the panel, and the tick
        // after the loop lets the panel take them up before a test reads its controls.
        for (const auto& c : e.controls)
            sound.setValueFromMachine (juce::Identifier (c.id), 0, false);
        rig->tick();
    }
    // The order of the members matters. The sound is a reference into the rig's model and the
    // panel is made from the rig's processor, so the rig must be built first and destroyed last.
    std::unique_ptr<KorrimEditorRig> rig;
    Sound& sound;
    std::unique_ptr<VoicePanel> panel;
};

/** Nothing reached the instrument since `from`: a write sent now arrives first (the object sends in order). */
void expectNothingSentSince (PanelOnRig& f, std::size_t from)
{
    // The marker has to differ from the volume now held, so that it is a real change. Once the
    // model holds 100 * 256, the next call on the same rig sends 101 * 256.
    const int volume = modelValue (f.sound, Sound_AmpVolume);
    const int marker = volume == 100 * 256 ? 101 * 256 : 100 * 256;
    f.sound.setValueFromGui2 (Sound_AmpVolume, marker);
    // On a timeout this leaves only the helper, not the calling test, so the walk goes on to its
    // next control.
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (from, [] (const RealtimeWrite&) { return true; }));
    EXPECT_EQ (f.rig->realtimeWrites (from).size(), 1u) << "only the marker: the panel wrote nothing back";
}

juce::String tooltipOf (VoiceControl& c)
{
    // The position within the hit targets matters here, in kindMatches() and in turn(): two-part
    // controls list the Reset button before the waveform selector, and the entry box before the
    // level slider.
    auto targets = c.getHitTargets();
    // A combo box in front marks a transient, whose tooltip sits on the slider inside the
    // VerticalSlider, not on the outer component.
    if (dynamic_cast<juce::ComboBox*> (targets[0]) != nullptr)
        return dynamic_cast<VerticalSlider*> (targets[1])->slider->getTooltip();
    // For a sharp control the last target is the waveform selector, not Reset; a control with one
    // widget has the same first and last target.
    if (auto* t = dynamic_cast<juce::SettableTooltipClient*> (targets.back()))
        return t->getTooltip();
    // A text no description uses, so a control that cannot carry a tooltip fails the comparison
    // even where none is expected to match.
    return "<none>";
}

bool kindMatches (VoiceControl& c, Kind kind)
{
    auto targets = c.getHitTargets();
    // Null for controls that are not knobs. Each knob case tests its own cast first, and && then
    // stops before the null pointer is used.
    auto* knob = dynamic_cast<BaseKnob*> (targets[0]);
    switch (kind)
    {
        case Kind::uni:
            return dynamic_cast<UnidirectionalKnob*> (knob) != nullptr && knob->getMaximum() == 127.0 && knob->getMinimum() == 0.0;
        case Kind::bip:
            return dynamic_cast<DuodirectionalKnob*> (knob) != nullptr && knob->getMinimum() == -64.0 && knob->getMaximum() == 63.0;
        case Kind::snap:
            // The same knob class as uni; only the range 0..3 and the whole-number interval tell
            // the two apart.
            return dynamic_cast<UnidirectionalKnob*> (knob) != nullptr && knob->getMaximum() == 3.0 && knob->getInterval() == 1.0;
        case Kind::wave3: return dynamic_cast<BassDrumWaveformSelector*> (targets[0]) != nullptr;
        case Kind::sharp:
            return targets.size() == 2 && dynamic_cast<LabeledOnOffButton*> (targets[0]) != nullptr &&
                   dynamic_cast<BassDrumSharpWaveformSelector*> (targets[1]) != nullptr;
        case Kind::modtype: return dynamic_cast<BassDrumPlasticPanel::ModulationTypeComponent*> (targets[0]) != nullptr;
        case Kind::transient:
            return targets.size() == 2 && dynamic_cast<juce::ComboBox*> (targets[0]) != nullptr &&
                   dynamic_cast<VerticalSlider*> (targets[1]) != nullptr;
        case Kind::onoff:
        {
            auto* b = dynamic_cast<LabeledOnOffButton*> (targets[0]);
            // This switch toggles itself on a click, unlike the buttons of a choice selector, and
            // turn() relies on that to get from off to on with one click.
            return targets.size() == 1 && b != nullptr && b->vertical && b->getButtonText().isEmpty() && b->getClickingTogglesState();
        }
        case Kind::ride: return dynamic_cast<CymbalRidePanel::RideTypeComponent*> (targets[0]) != nullptr;
        case Kind::polarity: return dynamic_cast<ImpulsePanel::PolarityComponent*> (targets[0]) != nullptr;
        case Kind::decay:
            // The range alone would also fit a uni knob; the list class and the text "Inf" at the
            // top value set this kind apart.
            return dynamic_cast<ListKnob*> (knob) != nullptr && knob->getMaximum() == 127.0 &&
                   dynamic_cast<ListKnob*> (knob)->valueToText (127.0) == "Inf";
        case Kind::config:
            return dynamic_cast<OscillatorConfigComponent*> (knob) != nullptr && knob->getMaximum() == 79.0 && knob->getInterval() == 1.0;
    }
    return false;
}

/** Turns a control to a value other than 0's and answers the device value that must be written. */
int turn (VoiceControl& c, Kind kind)
{
    // The control must show device value 0 on entry, since the sharp and on/off results depend on
    // it. Knobs and the combo box notify synchronously, so their write is done when the call
    // returns; triggerClick only posts a message, so those cases must deliver it before the caller
    // reads the model.
    auto targets = c.getHitTargets();
    switch (kind)
    {
        case Kind::uni: dynamic_cast<BaseKnob*> (targets[0])->setValue (100.0, juce::sendNotificationSync); return 100 * 256;
        // Bipolar knobs add their offset before scaling: (-30 + 64) * 256 = 34 * 256.
        case Kind::bip: dynamic_cast<BaseKnob*> (targets[0])->setValue (-30.0, juce::sendNotificationSync); return 34 * 256;
        case Kind::snap: dynamic_cast<BaseKnob*> (targets[0])->setValue (3.0, juce::sendNotificationSync); return 768;
        case Kind::wave3:
            dynamic_cast<BassDrumWaveformSelector*> (targets[0])->getButton (1).triggerClick();
            deliverMessages();
            return 256;
        case Kind::modtype:
            dynamic_cast<SmallChoiceSelector*> (targets[0])->getButton (1).triggerClick();
            deliverMessages();
            return 256;
        case Kind::sharp:
            // Button 3 takes steps 6 and 7, and the even one means Reset on. Had Reset been off
            // beforehand, the value would be 7 * 256.
            dynamic_cast<BassDrumSharpWaveformSelector*> (targets[1])->getButton (3).triggerClick();
            deliverMessages();
            return 6 * 256; // button 3, Reset still on from the device's 0
        case Kind::transient:
            // Item id 4 is entry 3, and level 0 gives (3 - 1) * 5 + 0 + 1 = step 11.
            dynamic_cast<juce::ComboBox*> (targets[0])->setSelectedId (4, juce::sendNotificationSync); // "B1" at level 0
            return 11 * 256;
        case Kind::onoff:
            // A toggle and not a set: started from on, the same click would write the off value.
            dynamic_cast<juce::Button*> (targets[0])->triggerClick();
            deliverMessages();
            return 256;
        case Kind::ride:
            dynamic_cast<SmallChoiceSelector*> (targets[0])->getButton (2).triggerClick();
            deliverMessages();
            return 512;
        case Kind::polarity:
            dynamic_cast<SmallChoiceSelector*> (targets[0])->getButton (1).triggerClick();
            deliverMessages();
            return 256;
        case Kind::decay: dynamic_cast<BaseKnob*> (targets[0])->setValue (100.0, juce::sendNotificationSync); return 100 * 256;
        case Kind::config: dynamic_cast<BaseKnob*> (targets[0])->setValue (50.0, juce::sendNotificationSync); return 50 * 256;
    }
    // No case writes a negative value, so a kind missing from the switch fails the caller's
    // comparison with the model.
    return -1;
}
} // namespace

TEST (VoicePanelWalk, ClassesTablesAndWatchedLists)
{
    // The loop below only looks up expected names, so a class too many would go unseen without
    // this comparison of the counts.
    ASSERT_EQ (voicePanelClasses().size(), expectedPanels().size());
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        const auto* c = findVoicePanelClass (e.className);
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->table().machineType, e.machineType);
        std::vector<juce::String> watched;
        for (const auto& id : getMachineParameterIds (e.machineType))
            watched.push_back (id.toString());
        // Comparing whole vectors checks the order as well as the members, so reordering a
        // machine's parameter list fails here too.
        EXPECT_EQ (watched, std::vector<juce::String> (e.watched.begin(), e.watched.end())) << "the machine's list is the panel's";
    }
    // An unknown name answers null, which callers must check before reading the table.
    EXPECT_EQ (findVoicePanelClass ("NoSuchPanel"), nullptr);
}

TEST (VoicePanelWalk, ControlsLabelsTooltipsAndColumns)
{
    // One rig serves all the panels because this test only reads them. Each panel lives for one
    // pass of the loop and is gone before the rig.
    auto rig = startedRig();
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        auto panel = e.make (rig->processor(), track);
        panel->setBounds (0, 0, 904, 96);
        EXPECT_EQ (juce::String (panel->getTable().className), e.className);
        // The loop finds controls by identifier but labels by index, so the panel must hold as
        // many controls as the description, in the same order.
        ASSERT_EQ (panel->getNumControls(), e.controls.size());
        EXPECT_EQ (panel->getWatchedIds().size(), e.watched.size());
        for (std::size_t i = 0; i < e.controls.size(); ++i)
        {
            const auto& x = e.controls[i];
            SCOPED_TRACE (x.id);
            auto* c = panel->findControl (juce::Identifier (x.id));
            ASSERT_NE (c, nullptr);
            EXPECT_TRUE (kindMatches (*c, x.kind));
            EXPECT_EQ (tooltipOf (*c), x.tooltip);
            // Null for selectors and switches, which have no knob name to check. For knobs the
            // description's label stands in where it gives no separate knob name.
            if (auto* knob = c->getKnob())
            {
                // The configuration knob has no name of its own.
                EXPECT_EQ (knob->name, x.kind == Kind::config ? juce::String() : juce::String (*x.knobName != 0 ? x.knobName : x.label));
                EXPECT_EQ (knob->sizeMode, 1);
            }
            auto* label = panel->getLabel (i);
            // An empty description means that there must be no label component at all, not a label
            // with empty text.
            if (*x.label == 0)
                EXPECT_EQ (label, nullptr);
            else
            {
                ASSERT_NE (label, nullptr);
                EXPECT_EQ (label->getText(), x.label);
                EXPECT_EQ (label->getJustificationType().getFlags(), juce::Justification::centredTop);
                // Only the polarity's label shares its control's tooltip.
                EXPECT_EQ (label->getTooltip(), x.kind == Kind::polarity ? juce::String (x.tooltip) : juce::String());
            }
            // 113-pixel columns: the control's centre lies in its column.
            const auto centre = c->getHitTargets().back()->getBounds().getCentreX();
            // Integer division turns the centre into a column number. The FM panel's shifted edge
            // does no harm: its sixth column spans 565 to 682 with its middle near 623, and 623 /
            // 113 is still 5.
            EXPECT_EQ (centre / 113, x.column);
        }
    }
}

TEST (VoicePanelWalk, RightClickOrder)
{
    auto rig = startedRig();
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        auto panel = e.make (rig->processor(), track);
        panel->setBounds (0, 0, 904, 96);
        std::vector<juce::String> order;
        for (const auto& id : panel->getRightClickOrder())
            order.push_back (id.toString());
        EXPECT_EQ (order, std::vector<juce::String> (e.rightClick.begin(), e.rightClick.end()));

        // Every widget opens the menu for its own parameter.
        std::vector<juce::String> opened;
        // The runner takes the place of showing the menu: it notes which parameter the modulation
        // menu is for at that moment and answers 0, as if nothing was chosen. It is declared after
        // the list and the panel it refers to, so it is removed before them.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                opened.push_back (panel->getModulationMenu().getParameterId().toString());
                return 0;
            });
        // The clicks follow the controls' order, not the right-click order. A widget that is tried
        // earlier and covers another's centre would answer for it and put the wrong identifier in
        // the list.
        for (std::size_t i = 0; i < panel->getNumControls(); ++i)
            for (auto* t : panel->getControl (i).getHitTargets())
                rightClickAt (*panel, t->getBounds().getCentre());
        std::vector<juce::String> expected;
        // Sharp and transient controls have two widgets for one parameter, so their identifier is
        // expected twice in a row.
        for (const auto& c : e.controls)
            for (std::size_t n = 0; n < (c.kind == Kind::sharp || c.kind == Kind::transient ? 2u : 1u); ++n)
                expected.push_back (c.id);
        EXPECT_EQ (opened, expected);
    }
}

TEST (VoicePanelWalk, EachParameterMovesOnlyItsControlAndIsNeverWrittenBack)
{
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        // A new rig for each panel, so neither model values nor counted writes carry over from the
        // panel before.
        PanelOnRig f (e);
        const auto before = allStates (*f.panel);
        for (std::size_t i = 0; i < e.controls.size(); ++i)
        {
            const auto& x = e.controls[i];
            SCOPED_TRACE (x.id);
            EXPECT_EQ (before[i].second, expectedState (x.kind, 0));
            const int d = distinctValue (x.kind);
            // Taken before the value is fed in, so that a write the panel makes in answer to it is
            // counted.
            const auto from = f.rig->numRealtimeWrites();
            f.sound.setValueFromMachine (juce::Identifier (x.id), d, false);
            f.rig->tick();
            auto now = allStates (*f.panel);
            EXPECT_EQ (now[i].second, expectedState (x.kind, d));
            EXPECT_NE (now[i].second, before[i].second);
            // With the moved control's own entry put back, one comparison covers all the others.
            now[i] = before[i];
            EXPECT_EQ (now, before) << "no other control moved";
            // Two more ticks give a delayed write back the chance to happen before the model and
            // the sent writes are checked.
            f.rig->tick (2);
            EXPECT_EQ (modelValue (f.sound, juce::Identifier (x.id)), d);
            expectNothingSentSince (f, from);
            // Back to 0, because `before` was taken once and must still describe the panel when
            // the next control is tried.
            f.sound.setValueFromMachine (juce::Identifier (x.id), 0, false);
            f.rig->tick();
        }
    }
}

TEST (VoicePanelWalk, EachControlWritesOnlyItsParameter)
{
    for (const auto& e : expectedPanels())
    {
        SCOPED_TRACE (e.className);
        PanelOnRig f (e);
        for (std::size_t i = 0; i < e.controls.size(); ++i)
        {
            const auto& x = e.controls[i];
            SCOPED_TRACE (x.id);
            const int expected = turn (*f.panel->findControl (juce::Identifier (x.id)), x.kind);
            // All parameters are read, not just the turned one, so a control wired to a second
            // parameter fails as well. The identifiers are compared as pointers, which works
            // because both loops walk the same table.
            for (const auto& other : e.controls)
                EXPECT_EQ (modelValue (f.sound, juce::Identifier (other.id)), other.id == x.id ? expected : 0) << other.id;
            // The next pass expects 0 in every parameter but its own; the tick lets the panel show
            // that before another control is turned.
            f.sound.setValueFromMachine (juce::Identifier (x.id), 0, false);
            f.rig->tick();
        }
    }
}
} // namespace tltest::voice
