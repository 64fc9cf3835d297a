// The character section on the rig: the circuit buttons following the preset and writing a click,
// the knobs' ranges and writes, the modulation ranges from the decoder's table, which clicks open the
// parameter menu, the layout and hostile values from the instrument.
#include "gui_ardelon/CharacterPanel.h"
#include "gui_ardelon/PresetPanelSupport.h"

#include "ControlsTestSupport.h"
#include "GuiTestEnvironment.h"
#include "ToneTestSupport.h"

#include "gui_harness/RenderHarness.h"
#include "gui_machine/LookAndFeelZandorix.h"

using namespace Ardelon;
using tonetest::ToneRig;

namespace
{
// The rig is declared before the panel because members are built in declaration order and the
// panel is constructed from the rig's processor and sound. Destruction runs the other way, so the
// panel goes while both still exist.
struct CharacterFixture
{
    // The optional function edits the simulated preset and is handed on to the rig, so a test
    // chooses its starting values before the panel is built. Left empty, the rig is constructed
    // without such edits.
    explicit CharacterFixture (std::function<void (SimArdelon::Preset&)> prepare = {})
        : rig (std::move (prepare)), panel (rig.rig.processor(), rig.sound())
    {
        panel.setParameterIds (Preset_DistDrive, Preset_DistCircuitSelect, Preset_DistWetLevel, Preset_DistDryWetMix,
                               Preset_DistPresetVolume);
        panel.setHue (13);
        panel.setBounds (0, 0, 520, 188);
        // Tests read the panel right after construction, for example button 3 lit by a preset
        // value, so the preset has to have reached the controls by the end of these ticks.
        rig.rig.tick (2);
    }
    // Returns every lit index in ascending order, not just the first. Comparing with { 3 }
    // therefore proves both that button 3 is on and that the others are off, and an empty result
    // means no circuit is shown.
    std::vector<int> buttonsOn()
    {
        std::vector<int> on;
        for (int i = 0; i < CharacterKnob::numCircuits; ++i)
            if (panel.circuits.getButton (i).getToggleState())
                on.push_back (i);
        return on;
    }
    ToneRig rig;
    CharacterPanel panel;
};
} // namespace

TEST (CharacterPanel, KnobsTakeTheirParametersRanges)
{
    CharacterFixture f;
    // A fatal assertion leaves the test body here, so a rig that did not come up gives one failure
    // and not a row of misleading ones.
    ASSERT_TRUE (f.rig.ready);
    // The limits are raw values seen through each knob's own scale. The raw top is 127 * 256 =
    // 32512; the mix knob shows raw minus 16384, hence 32512 - 16384 = 16128, and the volume knob
    // shows raw divided by 256, hence 127.
    const struct
    {
        BaseKnob* knob;
        double min, max;
    } cases[] = { { &f.panel.drive, 0, 32512 },
                  { &f.panel.wetLevel, 0, 32512 },
                  { &f.panel.dryWetMix, -16384, 16128 },
                  { &f.panel.presetVolume, 0, 127 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.knob->getMinimum(), c.min) << c.knob->name;
        EXPECT_EQ (c.knob->getMaximum(), c.max) << c.knob->name;
    }
    EXPECT_EQ (f.panel.drive.label.getText(), fixedPointToText ((int) f.panel.drive.getValue()));
}

TEST (CharacterPanel, TheCircuitFollowsThePresetAndAClickWritesIt)
{
    // The circuit is stored in steps of 256, so circuit 3 is raw 768.
    CharacterFixture f ([] (SimArdelon::Preset& p) { p.value[1] = 3 * 256; });
    ASSERT_TRUE (f.rig.ready);
    EXPECT_EQ (f.buttonsOn(), std::vector<int> { 3 });
    EXPECT_EQ (f.panel.circuits.getButton (3).getButtonText(), "Mid Drive");

    // The preset's own value goes nowhere back.
    const auto before = f.rig.settledWrites();
    EXPECT_FALSE (f.rig.written (before, Preset_DistCircuitSelect, 300).has_value());

    // A click on "Rough Crunch" turns "Mid Drive" off and writes circuit 4.
    f.panel.circuits.getButton (4).triggerClick();
    // The mark taken before the click is still good here, because the check above found no circuit
    // write after it; whatever turns up now comes from the click.
    const auto circuit = f.rig.written (before, Preset_DistCircuitSelect);
    ASSERT_TRUE (circuit.has_value());
    EXPECT_EQ (*circuit, 1024);
    EXPECT_EQ (f.buttonsOn(), std::vector<int> { 4 });
}

TEST (CharacterPanel, KnobChangesWriteRawValuesAndLightTheKnob)
{
    CharacterFixture f;
    ASSERT_TRUE (f.rig.ready);
    // One case per conversion: the mix knob adds 16384 (0 becomes 16384), the volume knob
    // multiplies by 256 (100 becomes 25600), the drive drops its fraction (20000.7 becomes 20000)
    // and the wet level passes the top of its range through unchanged.
    const struct
    {
        BaseKnob* knob;
        const juce::Identifier* id;
        double away, value;
        int raw;
    } cases[] = {
        { &f.panel.dryWetMix, &Preset_DistDryWetMix, 1000.0, 0.0, 16384 },
        { &f.panel.presetVolume, &Preset_DistPresetVolume, 10.0, 100.0, 25600 },
        { &f.panel.drive, &Preset_DistDrive, 100.0, 20000.7, 20000 },
        { &f.panel.wetLevel, &Preset_DistWetLevel, 100.0, 32512.0, 32512 },
    };
    for (const auto& c : cases)
    {
        // Moving away first makes the second setValue a real change, since a slider set to the
        // value it already has sends no notification.
        c.knob->setValue (c.away, juce::sendNotificationSync);
        // The mark is taken after the first write has settled, so written() can only find the one
        // caused by the value under test.
        const auto from = f.rig.settledWrites();
        c.knob->setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (c.knob->highlight, 1.0f);
        EXPECT_EQ (f.rig.written (from, *c.id), std::optional<int> (c.raw)) << c.id->toString();
    }
    // The highlight fades by one step per tick.
    f.panel.stopTimer();
    // Read back and not assumed to be 1, because the knob may have faded while the later cases
    // ran. With the timer stopped, the call below is the only step between the two readings.
    const float lit = f.panel.drive.highlight;
    f.panel.timerCallback();
    EXPECT_FLOAT_EQ (f.panel.drive.highlight, lit - highlightFadeStep);
}

TEST (CharacterPanel, ModulationRangesComeFromTheDecodersTable)
{
    CharacterFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& values = f.rig.rig.processor().getPrivateDataValues();
    // The decoder's table is addressed by storage index, so the test looks up each parameter's
    // slot and does not rely on fixed numbers.
    const int drive = tonetest::storageIndexOf (Preset_DistDrive, f.rig.sound());
    const int mix = tonetest::storageIndexOf (Preset_DistDryWetMix, f.rig.sound());
    // Builds one record from (slot, amount) pairs and applies it straight to the processor's
    // values, without going through the instrument. Amounts are fractions of full scale; the cast
    // to 16 bits cuts off the remainder, which is why the checks use a tolerance.
    auto record = [&] (std::initializer_list<std::pair<int, float>> entries)
    {
        PrivateDataRecord r;
        r.endMarker = privateDataEndMarker;
        size_t i = 0;
        for (const auto& [slot, amount] : entries)
            r.modulation[i++] = { (std::uint8_t) slot, (std::int16_t) (amount * privateDataFullScale) };
        values.apply (r);
    };
    record ({ { drive, 0.25f }, { mix, -0.5f } });
    f.panel.timerCallback();
    // A range always includes 0: a positive amount moves only its end, a negative one only its
    // start. The wet level has no entry in the record and stays at 0 .. 0.
    EXPECT_NEAR (f.panel.drive.modulationStart, 0.0f, 1e-4);
    EXPECT_NEAR (f.panel.drive.modulationEnd, 0.25f, 1e-4);
    EXPECT_NEAR (f.panel.dryWetMix.modulationStart, -0.5f, 1e-4);
    EXPECT_NEAR (f.panel.dryWetMix.modulationEnd, 0.0f, 1e-4);
    EXPECT_EQ (f.panel.wetLevel.modulationStart, 0.0f);
    EXPECT_EQ (f.panel.wetLevel.modulationEnd, 0.0f);

    // The shown range was taken: the decoder starts a fresh one, so a smaller swing shows alone.
    record ({ { drive, 0.1f } });
    f.panel.timerCallback();
    EXPECT_NEAR (f.panel.drive.modulationEnd, 0.1f, 1e-4);
}

TEST (CharacterPanel, OnlyARightClickOnAKnobOpensItsMenu)
{
    CharacterFixture f;
    ASSERT_TRUE (f.rig.ready);
    // Counts the menus shown from here on and answers them with a reset, so the test needs no user
    // to close a menu.
    tonetest::ResetAnsweringMenus menus;
    auto& p = f.panel;
    p.mouseDown (mouseEventOn (p, { 5.0f, 5.0f }, rightButton()));
    // The position is the middle of the drive knob, so only the left button keeps the menu closed.
    p.mouseDown (mouseEventOn (p, p.drive.getBounds().getCentre().toFloat(), leftButton()));
    // Events carry the clicked child and a position local to it, but go to the panel's own
    // mouseDown, which must tell the selector and its buttons from the knobs.
    p.mouseDown (mouseEventOn (p.circuits, { 150.0f, 80.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.circuits.getButton (2), { 5.0f, 5.0f }, rightButton()));
    // Between the two knob columns, below the labels.
    p.mouseDown (mouseEventOn (p, { (float) p.drive.getRight() + 0.5f, (float) p.drive.getY() - 40.0f }, rightButton()));
    EXPECT_EQ (menus.shown, 0);

    // On the Preset Volume knob: its menu, whose reset writes the default (100, raw 25600).
    p.presetVolume.setValue (3.0, juce::sendNotificationSync);
    // The knob was moved to 3 first so that the reset is a change, and that write settles before
    // the mark so it cannot be taken for the reset.
    const auto from = f.rig.settledWrites();
    p.mouseDown (mouseEventOn (p.presetVolume, { 10.0f, 10.0f }, rightButton()));
    EXPECT_EQ (menus.shown, 1);
    EXPECT_EQ (f.rig.written (from, Preset_DistPresetVolume), std::optional<int> (25600));
}

TEST (CharacterPanel, LayoutGivesTheSelectorTheRestAndKeepsTheKnobs55High)
{
    CharacterFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    p.setBounds (0, 0, 520, 188);
    // The block is the right 120 of the inner area (8 .. 512).
    EXPECT_EQ (p.circuits.getBounds(), juce::Rectangle<int> (8, 8, 376, 172));
    // A label is 16 high and sits directly on its knob: 8 + 16 = 24. The selector ends at 8 + 376
    // = 384, leaving a gap of 8 before this column.
    EXPECT_EQ (p.driveLabel.getBounds(), juce::Rectangle<int> (392, 8, 60, 16));
    EXPECT_EQ (p.drive.getBounds(), juce::Rectangle<int> (392, 24, 60, 55));
    // This label is wider than its knob by 4 on either side: 448 .. 516 around 452 .. 512.
    EXPECT_EQ (p.volumeLabel.getBounds(), juce::Rectangle<int> (448, 8, 68, 16));
    EXPECT_EQ (p.presetVolume.getBounds(), juce::Rectangle<int> (452, 24, 60, 55));
    EXPECT_EQ (p.wetLevel.getBounds(), juce::Rectangle<int> (392, 104, 60, 55));
    EXPECT_EQ (p.dryWetMix.getBounds(), juce::Rectangle<int> (452, 104, 60, 55));

    // An inner area narrower than 120: no selector, the knobs keep their height.
    p.setBounds (0, 0, 100, 188);
    EXPECT_EQ (p.circuits.getWidth(), 0);
    EXPECT_EQ (p.drive.getBounds(), juce::Rectangle<int> (8, 24, 60, 55));
    // The inner area is 8 .. 92, yet the second column still starts 60 to the right of the first
    // and runs to 128, past the panel's edge, instead of shrinking.
    EXPECT_EQ (p.presetVolume.getBounds(), juce::Rectangle<int> (68, 24, 60, 55));
    EXPECT_EQ (p.wetLevel.getHeight(), 55);
}

TEST (CharacterPanel, HostileValuesFromTheInstrumentChangeNothingBack)
{
    CharacterFixture f ([] (SimArdelon::Preset& p) { p.value[1] = 2 * 256; });
    ASSERT_TRUE (f.rig.ready);
    const auto from = f.rig.settledWrites();
    // The data object clamps what it stores; the panel takes any raw value all the same.
    for (int raw : { 200 * 256, -256, 32767, -32768, 255 })
    {
        f.panel.onDataChanged (&f.rig.sound(), Preset_DistCircuitSelect, raw);
        // Up to one lit button is accepted, because a raw value such as 255 may still come out as
        // a real circuit; what must not happen is two at once.
        EXPECT_LE (f.buttonsOn().size(), 1u) << raw;
    }
    // Circuit 200 lies beyond the eight buttons, so the previous one has to go out and none may
    // replace it.
    f.panel.onDataChanged (&f.rig.sound(), Preset_DistCircuitSelect, 200 * 256);
    EXPECT_TRUE (f.buttonsOn().empty());
    for (const auto* id : { &Preset_DistDrive, &Preset_DistWetLevel, &Preset_DistDryWetMix, &Preset_DistPresetVolume })
        for (int raw : { 32767, -32768 })
            f.panel.onDataChanged (&f.rig.sound(), *id, raw);
    // Running the tick by hand gives anything the panel puts off until its timer a chance to
    // happen before the writes are compared.
    f.panel.timerCallback();
    EXPECT_EQ (f.rig.settledWrites(), from);
}

TEST (CharacterKnob, ButtonsRunClockwiseAroundTheDisc)
{
    CharacterKnob knob;
    EXPECT_EQ (knob.getWidth(), 384);
    EXPECT_EQ (knob.getHeight(), 172);
    // Columns of round(384 x 0.3) = 115, cells of 43, buttons inset by 4.
    const struct
    {
        // Indices climb the left column from the bottom (0 to 3) and then come down the right one
        // (4 to 7).
        int index;
        const char* name;
        // A cell is 172 / 4 = 43 high, so the inset leaves 115 - 8 = 107 by 43 - 8 = 35. The right
        // column starts at 384 - 115 = 269, and its buttons at 273.
        juce::Rectangle<int> bounds;
    } cases[] = {
        { 0, "Clean Boost", { 4, 133, 107, 35 } }, { 1, "Saturation", { 4, 90, 107, 35 } },    { 2, "Enhancement", { 4, 47, 107, 35 } },
        { 3, "Mid Drive", { 4, 4, 107, 35 } },     { 4, "Rough Crunch", { 273, 4, 107, 35 } }, { 5, "Classic Dist", { 273, 47, 107, 35 } },
        { 6, "Round Fuzz", { 273, 90, 107, 35 } }, { 7, "High Gain", { 273, 133, 107, 35 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (knob.getButton (c.index).getName(), c.name);
        EXPECT_EQ (knob.getButton (c.index).getBounds(), c.bounds) << c.name;
        // Sharing one nonzero group is what makes JUCE switch the other buttons off when one is
        // turned on.
        EXPECT_EQ (knob.getButton (c.index).getRadioGroupId(), 1);
    }
}

TEST (CharacterKnob, TheSelectedButtonsLineIsBright)
{
    CharacterKnob knob;
    knob.setHue (13);
    knob.setCircuit (3);
    const auto image = RenderHarness::snapshot (knob, 384, 172);
    const auto& shades = houseLookAndFeel().getHueShades (13);
    // k = round(384 x 0.28) = 108: the outer lines bend at x = 156 (left) and 228 (right).
    const auto on = image.getPixelAt (130, 21), off = image.getPixelAt (130, 150);
    // The bright pixel is level with the top left button (circuit 3) and the dark one with the
    // bottom left (circuit 0). Both lie at x = 130, between the buttons' edge at 111 and the bend
    // at 156.
    EXPECT_LE (RenderHarness::channelDistance (on, shades.bright), 40) << on.toString();
    EXPECT_LE (RenderHarness::channelDistance (off, shades.dark), 40) << off.toString();
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (260, 21), shades.dark), 40);

    // Too small for the disc (its size would be negative): drawn without it.
    knob.setSize (120, 60);
    EXPECT_TRUE (RenderHarness::snapshot (knob, 120, 60).isValid());
    knob.setSize (0, 0);
    knob.setCircuit (-1);
    EXPECT_TRUE (RenderHarness::snapshot (knob, 1, 1).isValid());
}

TEST (CharacterPanel, Picture)
{
    CharacterFixture f (
        [] (SimArdelon::Preset& p)
        {
            p.value[1] = 5 * 256;
            p.value[2] = 20000;
            p.value[3] = 9000;
            p.value[4] = 16384 + 6000;
            p.value[5] = 90 * 256;
        });
    ASSERT_TRUE (f.rig.ready);
    const auto image = RenderHarness::snapshot (f.panel, 520, 188);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    // The folder has to exist before the comparison, which is given a path in it for the
    // difference image. Creating a folder that is already there is harmless.
    out.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("character_panel.png"),
                                                          out.getChildFile ("character_panel_diff.png"), 40, 0.03f);
    EXPECT_TRUE (result.matches) << result.message;
}
