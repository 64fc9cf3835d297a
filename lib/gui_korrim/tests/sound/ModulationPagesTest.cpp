/*
 * Checks the destination selector and the modulation page against a started rig, in both
 * directions. Values set on the model as if the machine had sent them must show in the widgets,
 * and choices made in the widgets must end up in the model. A destination is stored as its number
 * times 256, while its menu item has the number plus 1 as id, and most checks convert between the
 * two. A box builds its menu for the group set it holds when updateItems runs, so tests set the
 * group set first. Values from the model show after a tick, and posted work needs settle as well.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/DestinationBox.h"
#include "gui_korrim/ModulationTabContent.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest
{
using namespace Korrim;

namespace
{
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}

// The -1 marks an identifier for which the object supplies no destination number, which keeps it
// apart from the valid number 0.
int destinationOf (MachineDataObject& o, const juce::Identifier& id)
{
    int n = -1;
    o.getModulationDestination (id, n);
    return n;
}

// The position in the name table is the machine type number. An unknown name records a failure but
// returns 0, so the test runs on with machine type 0 and is still reported as failed.
int machineTypeNamed (const char* name)
{
    for (size_t i = 0; i < machineTypeNames.size(); ++i)
        if (machineTypeNames[i].longName == name)
            return (int) i;
    ADD_FAILURE() << "no machine " << name;
    return 0;
}

struct MenuEntry
{
    juce::String text;
    int id;
    bool ticked;
};

// The iterator does not descend into sub-menus, so a group such as "Amp" counts as one entry. The
// entries are copies and stay valid when the box rebuilds its menu.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        out.push_back ({ it.getItem().text, it.getItem().itemID, it.getItem().isTicked });
    return out;
}

// The pointer belongs to the menu passed in, so fetch it again after the items are rebuilt. The
// result is null when no item has the title and also when the item with that title has no
// sub-menu.
const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

/** Lets queued asynchronous notifications run, as the message loop would. */
void settle() { EXPECT_TRUE (tltest::deliverPostedMessages()); }

struct TrackFixture
{
    // The sound is a reference into the rig's model, so the rig must be declared, and thereby
    // built, before it.
    TrackFixture() : rig (startedRig()), sound (rig->model().getKit().getSound (track)) {}
    static constexpr int track = 1;
    std::unique_ptr<KorrimEditorRig> rig;
    Sound& sound;
};
} // namespace

TEST (DestinationBox, MenusPerGroupSet)
{
    TrackFixture f;
    auto& fx = f.rig->model().getKit().getFx();
    const int bdClassic = machineTypeNamed ("BD Classic");
    f.sound.setValueFromMachine (Sound_MachineType, bdClassic, false);
    f.sound.setValueFromMachine (Sound_VelocityADestination, 0, false);
    // Sets 0 and 1 belong to a track and 2 and 3 to the effects; 1 and 3 add the "Lfo" group. An
    // unknown set such as 7 offers just "None". The second title of a track set is the name of the
    // current machine.
    const struct
    {
        int groupSet;
        bool effects;
        std::vector<juce::String> titles;
    } cases[] = {
        { 0, false, { "None", "BD Classic", "Sample", "Filter", "Amp" } },
        { 1, false, { "None", "BD Classic", "Sample", "Filter", "Amp", "Lfo" } },
        { 2, true, { "None", "Delay", "Reverb", "Dist", "Compressor" } },
        { 3, true, { "None", "Delay", "Reverb", "Dist", "Compressor", "Lfo" } },
        { 7, false, { "None" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.groupSet);
        // The cast gives both branches of the conditional the common base type, which they need to
        // bind to one reference.
        MachineDataObject& object = c.effects ? static_cast<MachineDataObject&> (fx) : f.sound;
        DestinationBox box (f.rig->processor(), &object, c.effects ? FX_LfoDest : Sound_VelocityADestination, c.effects);
        box.groupSet = c.groupSet;
        box.updateItems();
        const auto entries = entriesOf (*box.selector.getRootMenu());
        // The sizes are asserted first because the loop below indexes the expected titles by the
        // menu's length.
        ASSERT_EQ (entries.size(), c.titles.size());
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ (entries[i].text, c.titles[i]);
        EXPECT_EQ (entries[0].id, DestinationBox::noneItemId);
        const int noneNumber = destinationOf (object, c.effects ? FX_None : Sound_None);
        // The shift binds tighter than the comparison, so this compares the number of "None" with
        // the stored value already shifted down by 8.
        EXPECT_EQ (entries[0].ticked, noneNumber == valueOf (object, box.destinationId) >> 8);
    }

    // Items: display name, destination number + 1, ticked for the current destination.
    const int ampNumber = destinationOf (f.sound, ampParameterIds[0]);
    // A missing number would be -1, and the lines below would then store a negative destination.
    ASSERT_GE (ampNumber, 0);
    f.sound.setValueFromMachine (Sound_VelocityADestination, ampNumber * 256, false);
    DestinationBox box (f.rig->processor(), &f.sound, Sound_VelocityADestination, false);
    box.groupSet = 1;
    box.updateItems();
    const auto* amp = subMenu (*box.selector.getRootMenu(), "Amp");
    ASSERT_NE (amp, nullptr);
    const auto items = entriesOf (*amp);
    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items[0].text, f.sound.getDisplayName (ampParameterIds[0]));
    // The offset of 1 keeps destination 0 usable, because JUCE reserves item id 0 for no
    // selection. Destination 12, for example, gets id 13.
    EXPECT_EQ (items[0].id, ampNumber + 1);
    EXPECT_TRUE (items[0].ticked);
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE (items[i].ticked);
    // The tick also appears on the group that holds the current destination, so the choice can be
    // found from the top level, and on no other top-level entry.
    for (const auto& e : entriesOf (*box.selector.getRootMenu()))
        EXPECT_EQ (e.ticked, e.text == "Amp") << e.text;
    const auto* machine = subMenu (*box.selector.getRootMenu(), "BD Classic");
    ASSERT_NE (machine, nullptr);
    EXPECT_EQ (entriesOf (*machine).size(), getMachineParameterIds (bdClassic).size());
}

TEST (DestinationBox, ChoicesWriteTheNumberShiftedBy8)
{
    TrackFixture f;
    f.sound.setValueFromMachine (Sound_VelocityADestination, 0, false);
    DestinationBox box (f.rig->processor(), &f.sound, Sound_VelocityADestination, false);
    box.groupSet = 1;
    box.updateItems();
    f.rig->tick();
    // A stored 0 shows as "None", which also makes sure that the next selection is a real change.
    EXPECT_EQ (box.selector.getSelectedId(), DestinationBox::noneItemId);

    const int filterNumber = destinationOf (f.sound, filterParameterIds[1]);
    // The notification is synchronous, so the write has happened by the next line without a tick
    // or settle.
    box.selector.setSelectedId (filterNumber + 1, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.sound, Sound_VelocityADestination), filterNumber * 256);
    box.selector.setSelectedId (DestinationBox::noneItemId, juce::sendNotificationSync);
    // "None" writes the number the object reports for it, so the expected value is looked up and
    // not assumed to be 0.
    EXPECT_EQ (valueOf (f.sound, Sound_VelocityADestination), destinationOf (f.sound, Sound_None) * 256);

    // The instrument's value shows as its item.
    f.sound.setValueFromMachine (Sound_VelocityADestination, filterNumber * 256, false);
    // The box follows the model through the poll, so without this tick it would still show the
    // previous choice.
    f.rig->tick();
    EXPECT_EQ (box.selector.getSelectedId(), filterNumber + 1);
    EXPECT_EQ (box.selector.getText(), f.sound.getDisplayName (filterParameterIds[1]));
}

TEST (DestinationBox, MachineSlotsFollowTheMachineWithoutWriting)
{
    TrackFixture f;
    const int bdClassic = machineTypeNamed ("BD Classic");
    const int noisegen = machineTypeNamed ("Noisegen");
    const int dualVco = machineTypeNamed ("Dual VCO");
    f.sound.setValueFromMachine (Sound_MachineType, bdClassic, false);
    f.sound.setValueFromMachine (Sound_VelocityADestination, 12 * 256, false);
    DestinationBox box (f.rig->processor(), &f.sound, Sound_VelocityADestination, false);
    box.groupSet = 1;
    box.updateItems();
    f.rig->tick();
    settle();

    const struct
    {
        // The machine's own parameters start at destination 9. Destination 12 is therefore entry 3
        // of whichever machine is loaded, and the same number gets a new name when the machine
        // changes.
        int machine;
        int destination;
        juce::String shown; // empty: the display name of entry destination - 9 of the machine
    } cases[] = {
        { noisegen, 12, {} }, { dualVco, 12, {} }, { bdClassic, 9, {} }, { disabledMachineType, 9, "Disabled" }, { noisegen, 16, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (machineTypeNames[(size_t) c.machine].longName + " " + juce::String (c.destination));
        f.sound.setValueFromMachine (Sound_VelocityADestination, c.destination * 256, false);
        f.rig->tick();
        // The count is taken after the destination has been set and polled, so any further write
        // must come from the machine change.
        const auto before = f.rig->numRealtimeWrites();
        f.sound.setValueFromMachine (Sound_MachineType, c.machine, false);
        f.rig->tick();
        // Tick, settle, tick: the first poll brings the new machine type, settle runs what it
        // posted, and the second poll gives a late write the chance to show up in the count.
        settle();
        f.rig->tick();
        EXPECT_EQ (valueOf (f.sound, Sound_VelocityADestination), c.destination * 256) << "the routing is kept";
        EXPECT_EQ (f.rig->numRealtimeWrites(), before) << "a machine change writes nothing";
        const auto& list = getMachineParameterIds (c.machine);
        const auto index = (size_t) (c.destination - 9);
        const auto expected = c.shown.isNotEmpty()  ? c.shown
                              : index < list.size() ? f.sound.getDisplayName (list[index])
                                                    : box.selector.getText();
        EXPECT_EQ (box.selector.getText(), expected);
        // The sub-menu must carry the new machine's name, which shows that the items were rebuilt
        // and not just the displayed text.
        EXPECT_EQ (subMenu (*box.selector.getRootMenu(), machineTypeNames[(size_t) c.machine].longName) != nullptr, true);
    }
}

TEST (DestinationBox, EffectBoxIgnoresTheMachineType)
{
    TrackFixture f;
    auto& fx = f.rig->model().getKit().getFx();
    // Deriving from the box gives the test access to its list of watched identifiers, and the
    // inherited constructors let it be built in the same way.
    struct Probe : DestinationBox
    {
        using DestinationBox::DestinationBox;
        const std::vector<juce::Identifier>& watched() const { return ids; }
    };
    Probe effects (f.rig->processor(), &fx, FX_LfoDest, true);
    Probe track (f.rig->processor(), &f.sound, Sound_LfoDest, false);
    EXPECT_EQ (std::count (effects.watched().begin(), effects.watched().end(), Sound_MachineType), 0);
    // Exactly one entry: the track box needs the machine type to rename its slots, and a second
    // entry would mean it was registered twice.
    EXPECT_EQ (std::count (track.watched().begin(), track.watched().end(), Sound_MachineType), 1);
    // The planted text serves as a marker. A box that rebuilt its items or refreshed its selection
    // on the call below would replace it.
    effects.selector.setText ("kept", juce::dontSendNotification);
    effects.onDataChanged (&fx, Sound_MachineType, disabledMachineType);
    EXPECT_EQ (effects.selector.getText(), "kept");
}

TEST (ModulationPage, DepthConversionsAndIdentifiers)
{
    TrackFixture f;
    for (const auto* title : { "VELOCITY", "AFTERTOUCH" })
    {
        SCOPED_TRACE (title);
        const bool aftertouch = juce::String (title) == "AFTERTOUCH";
        // The title is more than a caption: it decides whether the page binds the velocity or the
        // aftertouch parameters.
        ModulationTabContent page (f.rig->processor(), title, &f.sound);
        EXPECT_EQ (page.depthIds[0], aftertouch ? Sound_AftertouchADepth : Sound_VelocityADepth);
        EXPECT_EQ (page.depthIds[3], aftertouch ? Sound_AftertouchDDepth : Sound_VelocityDDepth);
        EXPECT_EQ (page.destinations[2]->destinationId, aftertouch ? Sound_AftertouchCDestination : Sound_VelocityCDestination);
        EXPECT_EQ (page.destinations[0]->groupSet, 1);
        // Captions count from 1 and arrays from 0, so index 1 reads "Depth 2".
        EXPECT_EQ (page.depthLabels[1]->getText(), "Depth 2");
        EXPECT_EQ (page.destinationLabels[3]->getText(), "Destination 4");

        // The depth is bipolar around 128 and stored as (value + 128) * 256: -1 gives 127 * 256 =
        // 32512 and 127 gives 255 * 256 = 65280.
        const struct
        {
            double v;
            int written;
        } writes[] = { { -128, 0 }, { 0, 32768 }, { 127, 65280 }, { -1, 32512 } };
        for (const auto& w : writes)
        {
            page.knobValueChanged (*page.depthKnobs[1], w.v);
            EXPECT_EQ (valueOf (f.sound, page.depthIds[1]), w.written) << w.v;
        }
        // The way back is value / 256 - 128. For 65536 that would be 128, one more than the knob's
        // end, so it shows 127.
        const struct
        {
            int d;
            double shown;
        } shows[] = { { 0, -128 }, { 32768, 0 }, { 65280, 127 }, { 65536, 127 } };
        for (const auto& s : shows)
        {
            page.onDataChanged (&f.sound, page.depthIds[2], s.d);
            EXPECT_EQ (page.depthKnobs[2]->getValue(), s.shown) << s.d;
        }
    }
}

TEST (ModulationPage, LayoutAtItsWorkedSize)
{
    TrackFixture f;
    ModulationTabContent page (f.rig->processor(), "VELOCITY", &f.sound);
    // The margin is 8, which leaves two columns of (1000 - 16) / 2 = 492 and two rows of (400 -
    // 16) / 2 = 192. Each column is split into 402 for the destination and 90 for the depth, and
    // the box is inset by 4 on both sides: 402 - 8 = 394.
    page.setBounds (0, 0, 1000, 400);
    EXPECT_EQ (page.destinations[0]->getBounds(), juce::Rectangle<int> (12, 30, 394, 28));
    EXPECT_EQ (page.depthKnobs[0]->getBounds(), juce::Rectangle<int> (410, 98, 90, 28));
    EXPECT_EQ (page.depthLabels[0]->getBounds(), juce::Rectangle<int> (410, 8, 90, 16));
    EXPECT_EQ (page.destinationLabels[0]->getBounds(), juce::Rectangle<int> (8, 8, 402, 16));
    EXPECT_EQ (page.destinations[1]->getBounds(), juce::Rectangle<int> (12, 30 + 192, 394, 28));
    // The numbering runs down the columns: entry 1 lies below entry 0, and entry 2 starts the
    // second column at 12 + 492 = 504.
    EXPECT_EQ (page.destinations[2]->getBounds(), juce::Rectangle<int> (504, 30, 394, 28));
    EXPECT_EQ (page.depthKnobs[3]->getBounds(), juce::Rectangle<int> (902, 98 + 192, 90, 28));
    EXPECT_EQ (page.destinations[0]->selector.getBounds(), juce::Rectangle<int> (0, 0, 394, 28));
}
} // namespace tltest
