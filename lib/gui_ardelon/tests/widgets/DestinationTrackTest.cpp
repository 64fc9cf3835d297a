// The destination row on a preset object: the box's menu and ticks from the preset, what choosing an
// item or turning the knob writes, hostile values from the instrument, the two layouts and which menu a
// right click opens.
#include "gui_ardelon/DestinationTrack.h"

#include "ardelon_model/ArdelonDataObjects.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include "ControlsTestSupport.h"

#include "gui_machine/MenuRunner.h"

#include <gtest/gtest.h>

using namespace Ardelon;

namespace
{
// The track takes a reference to sound in its constructor, so sound has to stay declared first:
// members are built in declaration order and destroyed in reverse.
struct Row
{
    Sound sound { nullptr };
    DestinationTrack track;
    // The source type decides which destinations the menu offers. The tests below expect no META
    // section for 0, no Filter Env item for 1 and an Env section for 2.
    explicit Row (int sourceType, bool full = true, const juce::Identifier& depth = Preset_LfoDepth1,
                  const juce::Identifier& destination = Preset_LfoDest1)
        : track (nullptr, "Dest 1", sound, sourceType, "The destination", full, 0.25f)
    {
        track.setParameterIds (depth, destination);
        track.setBounds (0, 0, 300, 40);
    }
    /** Writes a value as the instrument reports it and lets the row see it. */
    void fromInstrument (const juce::Identifier& id, int raw)
    {
        // A failed ASSERT_TRUE returns from this helper only, not from the calling test, which
        // then goes on with a row that was not updated.
        ASSERT_TRUE (sound.setValueFromMachine (id, raw, false));
        track.update();
    }
    int raw (const juce::Identifier& id)
    {
        // The start value is one that no check names, so a getValue that leaves v alone shows up
        // as a mismatch and not as a plausible 0.
        int v = -12345;
        sound.getValue (id, v);
        return v;
    }
    /** Items of the box's menu: "section/" prefixes, "*" after a ticked one. */
    juce::StringArray items()
    {
        juce::StringArray out;
        // The second argument makes the iterator descend into the sections, so the list is flat:
        // each section's own entry and the items inside it.
        for (juce::PopupMenu::MenuItemIterator it (*track.box.getRootMenu(), true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
                out.add (item.text + "/" + (item.isTicked ? "*" : ""));
            else
                out.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? "*" : ""));
        }
        return out;
    }
};
} // namespace

TEST (DestinationTrack, TheBoxFollowsThePresetsDestination)
{
    Row row (0);
    // A raw destination is the item's ID times 256, so 13 * 256 = 3328 has to select ID 13.
    row.fromInstrument (Preset_LfoDest1, 3328); // 13: Filter Freq
    EXPECT_EQ (row.track.box.getSelectedId(), 13);
    EXPECT_EQ (row.track.box.getText(), "Filter Freq");
    const auto items = row.items();
    // Choosing an item ticks the section that holds it as well, so the user can find it from the
    // top level; Amp, which holds no chosen item, stays without a tick.
    EXPECT_TRUE (items.contains ("Filter/*")) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains ("13 Filter Freq*"));
    EXPECT_TRUE (items.contains ("Amp/"));
    EXPECT_FALSE (items.contains ("META/"));
    EXPECT_TRUE (items.contains ("9999 None"));

    // Raw 0 cannot map straight to an ID, because a juce::ComboBox keeps ID 0 for "nothing
    // selected". The None item therefore has an ID of its own.
    row.fromInstrument (Preset_LfoDest1, 0);
    EXPECT_EQ (row.track.box.getSelectedId(), DestinationTrack::noneItemId);
    EXPECT_TRUE (row.items().contains ("9999 None*"));
    EXPECT_FALSE (row.items().contains ("Filter/*"));
}

TEST (DestinationTrack, HostileValuesShowNoItemOrAClampedKnobAndWriteNothingBack)
{
    Row row (0);
    row.fromInstrument (Preset_LfoDest1, 3328);
    for (const int raw : { 3329, 12 * 256 /* a number without item */, 32767, -32767 })
    {
        SCOPED_TRACE (raw);
        ASSERT_TRUE (row.sound.setValueFromMachine (Preset_LfoDest1, raw, false));
        const int kept = row.raw (Preset_LfoDest1); // the object may clamp into the range
        row.track.update();
        // Only whole multiples of 256 name a destination: 3072 gives 12, while 3329 leaves a
        // remainder of 1 and gives -1, which matches no item.
        const int target = kept % 256 == 0 ? kept / 256 : -1;
        bool hasItem = false;
        // An item's line starts with its ID, so the part before the first space is compared. A
        // section line such as "Filter/" has no number there and cannot match.
        for (const auto& i : row.items())
            hasItem = hasItem || i.upToFirstOccurrenceOf (" ", false, false) == juce::String (target);
        if (target == 0)
            EXPECT_EQ (row.track.box.getSelectedId(), (int) DestinationTrack::noneItemId);
        else if (hasItem)
            EXPECT_EQ (row.track.box.getSelectedId(), target);
        else
        {
            // With no matching item the box must show nothing at all: selected ID 0 and no tick
            // left over from the Filter Freq set before the loop.
            EXPECT_EQ (row.track.box.getSelectedId(), 0);
            EXPECT_FALSE (row.items().joinIntoString ("\n").contains ("*"));
        }
        EXPECT_EQ (row.raw (Preset_LfoDest1), kept); // nothing written back
    }
    for (const int raw : { 32767, -32768 })
    {
        ASSERT_TRUE (row.sound.setValueFromMachine (Preset_LfoDepth1, raw, false));
        // Read before update(), so a row that wrote its limited knob position back to the preset
        // would fail the last check.
        const int kept = row.raw (Preset_LfoDepth1);
        row.track.update();
        const auto& knob = row.track.getDepthKnob();
        EXPECT_GE (knob.getValue(), knob.getMinimum());
        EXPECT_LE (knob.getValue(), knob.getMaximum());
        EXPECT_EQ (row.raw (Preset_LfoDepth1), kept);
    }
}

TEST (DestinationTrack, ChoosingAnItemOrTurningTheKnobWritesThePreset)
{
    Row row (1, true, Preset_EnvDepth1, Preset_EnvDest1);
    EXPECT_FALSE (row.items().contains ("20 Filter Env"));        // not an envelope destination
    // The synchronous notification runs the row's handler before setSelectedId returns, so the
    // preset can be read on the next line: 15 * 256 = 3840.
    row.track.box.setSelectedId (15, juce::sendNotificationSync); // Filter Reso
    EXPECT_EQ (row.raw (Preset_EnvDest1), 3840);
    row.track.box.setSelectedId (DestinationTrack::noneItemId, juce::sendNotificationSync);
    // None is stored as 0, not as its item ID times 256.
    EXPECT_EQ (row.raw (Preset_EnvDest1), 0);

    auto& knob = row.track.getDepthKnob();
    // The value is set silently and the listener method is then called by hand, so the write
    // checked below comes from that one call.
    knob.setValue (10.0, juce::dontSendNotification);
    row.track.knobValueChanged (knob, 10.0);
    EXPECT_EQ (row.raw (Preset_EnvDepth1), rawFromShown (row.sound, Preset_EnvDepth1, 10));
    EXPECT_EQ (knob.highlight, 1.0f);

    // The control inputs' rows have the envelope's section.
    Row control (2, true, Preset_ControlVoltageAmountA, Preset_ControlVoltageDestA);
    EXPECT_TRUE (control.items().contains ("Env/"));
}

TEST (DestinationTrack, FullAndCompactLayouts)
{
    Row full (0);
    full.track.setBounds (0, 0, 300, 40);
    // The label's 75 pixels are the constructor's 0.25 of the 300 wide row. The knob takes the
    // last 68 from 232 on, and the box ends at 224, which leaves a gap of 8.
    EXPECT_EQ (full.track.label.getBounds(), juce::Rectangle<int> (0, 0, 75, 27));
    EXPECT_EQ (full.track.plainKnob.getBounds(), juce::Rectangle<int> (232, 1, 68, 27));
    EXPECT_EQ (full.track.box.getBounds(), juce::Rectangle<int> (75, 0, 300 - 75 - 68 - 8, 27));

    Row compact (0, false);
    compact.track.setBounds (0, 0, 120, 40);
    // Without label and knob the box has the full width, and its 24 pixels are centred in the
    // height: (40 - 24) / 2 = 8.
    EXPECT_EQ (compact.track.box.getBounds(), juce::Rectangle<int> (0, 8, 120, 24));
    EXPECT_TRUE (compact.track.label.getBounds().isEmpty());
    EXPECT_TRUE (compact.track.plainKnob.getBounds().isEmpty());
}

TEST (DestinationTrack, ARightClickOnTheKnobOpensTheParameterMenuForTheDepth)
{
    Row row (0);
    juce::StringArray shown;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& menu)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().itemID == ModulationPopupMenu::resetItemId)
                    shown.add (it.getItem().text);
            // 0 is JUCE's result for a menu closed without a choice, so the depth is not reset
            // here.
            return 0;
        });
    auto& knob = row.track.getDepthKnob();
    // The press goes to the row's own mouseDown with the knob as the event's component; that
    // component is what tells the two clicks of this test apart.
    row.track.mouseDown (mouseEventOn (knob, { 5, 5 }, rightButton()));
    EXPECT_EQ (shown, juce::StringArray ("Reset to default value"));
    shown.clear();
    row.track.mouseDown (mouseEventOn (row.track.box, { 5, 5 }, rightButton()));
    EXPECT_TRUE (shown.isEmpty()); // the box opens its own menu
}
