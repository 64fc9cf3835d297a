// The machine page: what each track offers and in which order, the factory over every machine type,
// the raw machine type both ways, the layout, and the special controls of the later voice panels.

#include "voice/VoicePanelFixture.h"

#include "gui_korrim/CymbalCowbellPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/HihatPanels.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/NoMachinePanel.h"
#include "gui_korrim/NoiseImpulsePanels.h"
#include "gui_korrim/SynthPanel.h"
#include "gui_korrim/VoicePanels.h"
#include "gui_machine/HouseButtons.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest::machine
{
using namespace Korrim;
using voice::modelValue;

namespace
{
/** The panel class of each machine type 0 to 28, as the page's users know them. */
const char* const classOfType[] = {
    "BassDrumHardPanel",     "BassDrumClassicPanel", "SnareDrumHardPanel",       "SnareDrumClassicPanel",  "RimshotHardPanel",
    "RimshotClassicPanel",   "HandClapClassicPanel", "BassTomClassicPanel",      "TomClassicPanel",        "ClosedHihatClassicPanel",
    "OpenHihatClassicPanel", "CymbalClassicPanel",   "CowbellClassicPanel",      "BassDrumFMPanel",        "SnareDrumFMPanel",
    "NoiseGenPanel",         "ImpulsePanel",         "ClosedHihatMetallicPanel", "OpenHihatMetallicPanel", "CymbalMetallicPanel",
    "CowbellMetallicPanel",  "BassDrumPlasticPanel", "BassDrumSilkyPanel",       "SnareDrumNaturalPanel",  "HihatBasicPanel",
    "CymbalRidePanel",       "BassDrumSharpPanel",   "NoMachinePanel",           "DualVCOPanel",
};

// A machine page for one track on a rig that the caller owns. It keeps references into that rig,
// so the rig must outlive it; tests can build one page after another on the same rig. The page is
// left unconnected, which lets a test look at it before the machine type has been read.
struct Page
{
    Page (KorrimEditorRig& r, int track) : rig (r), sound (r.model().getKit().getSound (track)), page (r.processor(), &sound, track)
    {
        page.setBounds (0, 0, 1000, 112);
    }
    // Naming the parameter is not enough by itself: the tick after it lets the page take up the
    // stored type.
    void connect()
    {
        page.setParameterIds (Sound_MachineType);
        rig.tick();
    }
    // Asks for each panel's own visible flag, which works without a window on screen; isShowing
    // would be false for them all here.
    std::vector<juce::Component*> visiblePanels() const
    {
        std::vector<juce::Component*> shown;
        for (auto& [type, p] : page.getPanels())
            if (p->isVisible())
                shown.push_back (p.get());
        return shown;
    }
    // Gives the class name of the single visible panel. None or several visible, or a panel that
    // is no VoicePanel, yields a marker text instead of null, so a failed comparison prints what
    // was wrong.
    const char* shownClass() const
    {
        const auto shown = visiblePanels();
        if (shown.size() != 1)
            return "<not one>";
        auto* vp = dynamic_cast<VoicePanel*> (shown[0]);
        return vp != nullptr ? vp->getTable().className : "<no voice panel>";
    }

    KorrimEditorRig& rig;
    Sound& sound;
    SynthPanel page;
};

// Copies into a standard vector so that the lists compare with the expected ones element by
// element.
std::vector<juce::String> names (const juce::StringArray& a) { return { a.begin(), a.end() }; }
} // namespace

// Checks for every track that names, selector and panels follow the same offer. The order matters
// beyond looks: the selector's position is what names the type when the user chooses.
TEST (MachinePage, OfferListsAndSelectorTexts)
{
    struct Case
    {
        std::vector<int> tracks;
        std::vector<juce::String> texts;
    };
    const std::vector<juce::String> bd { "BD Hard", "BD Classic", "BD Fm", "BD Plastic", "BD Silky", "BD Sharp", "DUAL vco" };
    // The bass drum list without its last entry, because on tracks 2 and 3 "DUAL vco" comes after
    // the snares.
    const std::vector<juce::String> bdOffer (bd.begin(), bd.end() - 1);
    const std::vector<juce::String> sd { "SD Hard", "SD Classic", "SD Fm", "SD Natural" };
    const std::vector<juce::String> tail { "Noise gen", "Impulse", "Disable" };
    auto cat = [] (std::initializer_list<std::vector<juce::String>> parts)
    {
        std::vector<juce::String> out;
        for (auto& p : parts)
            out.insert (out.end(), p.begin(), p.end());
        return out;
    };
    // Texts are compared exactly, including the space at the end of "OH Classic ". Track 0 adds up
    // to 7 + 4 + 3 = 14 entries, a number that later tests rely on.
    const Case cases[] = {
        { { 0 }, cat ({ bd, sd, tail }) },
        { { 1 }, cat ({ sd, bd, tail }) },
        // Not home there, the bass drum and snare types keep their offer order: "DUAL vco" after the snares.
        { { 2 }, cat ({ { "RS Classic", "RS Hard", "CP Classic" }, bdOffer, sd, { "DUAL vco" }, tail }) },
        { { 3 }, cat ({ { "CP Classic", "RS Classic", "RS Hard" }, bdOffer, sd, { "DUAL vco" }, tail }) },
        { { 4 }, { "BT Classic", "Noise gen", "Impulse", "Disable" } },
        { { 5, 6, 7 }, { "XT Classic", "Noise gen", "Impulse", "Disable" } },
        { { 8 }, { "CH Classic", "CH Metallic", "OH Classic ", "OH Metallic", "HH Basic", "Noise gen", "Impulse", "Disable" } },
        { { 9 }, { "OH Classic ", "OH Metallic", "HH Basic", "CH Classic", "CH Metallic", "Noise gen", "Impulse", "Disable" } },
        { { 10 }, { "CY Classic", "CY Metallic", "CY Ride", "CB Classic", "CB Metallic", "Noise gen", "Impulse", "Disable" } },
        { { 11 }, { "CB Classic", "CB Metallic", "CY Classic", "CY Metallic", "CY Ride", "Noise gen", "Impulse", "Disable" } },
    };
    auto rig = startedRig();
    for (const auto& c : cases)
        for (int track : c.tracks)
        {
            SCOPED_TRACE (track);
            Page p (*rig, track);
            EXPECT_EQ (names (p.page.getTypeNames()), c.texts);
            ASSERT_EQ (p.page.getTypeSelector().getNumItems(), (int) c.texts.size());
            for (int i = 0; i < (int) c.texts.size(); ++i)
            {
                EXPECT_EQ (p.page.getTypeSelector().getItemText (i), c.texts[(size_t) i]);
                // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
                EXPECT_EQ (p.page.getTypeSelector().getItemId (i), i + 1);
            }
            EXPECT_EQ (p.page.getPanels().size(), c.texts.size()) << "one panel per offered type";
            const auto& offered = p.page.getOfferedTypes();
            // Noise gen, Impulse and Disable close every track's list. Taking three from the end
            // needs at least three entries, and the shortest list has four.
            EXPECT_EQ (std::vector<int> (offered.end() - 3, offered.end()), (std::vector<int> { 15, 16, 27 }));
        }

    // A track the page does not know offers nothing.
    Sound& sound = rig->model().getKit().getSound (11);
    SynthPanel none (rig->processor(), &sound, 12);
    EXPECT_TRUE (none.getOfferedTypes().empty());
    EXPECT_TRUE (none.getPanels().empty());
    EXPECT_EQ (none.getTypeSelector().getNumItems(), 0);
    EXPECT_TRUE (SynthPanel::buildMachineList (-1).empty());
}

// The factory is asked for each type in the table on a track 0 page, whether the track offers it
// or not. Selectable types must give a visible panel of the right class; the rest must leave the
// page as it was and log an error.
TEST (MachinePage, FactoryOverEveryMachineType)
{
    auto rig = startedRig();
    Page p (*rig, 0);
    LogCapture log;
    for (int type = 0; type < machineTableSize; ++type)
    {
        SCOPED_TRACE (type);
        // Cleared for every type, so that a message from an earlier round cannot satisfy or spoil
        // this one's checks.
        log.clear();
        const auto before = p.page.getPanels().size();
        auto* old = p.page.getPanel (type);
        p.page.addPanelToList (type);
        if (type < numSelectableMachineTypes)
        {
            auto* panel = dynamic_cast<VoicePanel*> (p.page.getPanel (type));
            ASSERT_NE (panel, nullptr);
            // This compares addresses. For a type the page already has, it holds reliably only
            // while the new panel is created before the old one is freed, since an allocator may
            // hand out the same address again. For a type not yet on the page, old is null.
            EXPECT_NE (panel, old) << "a new panel replaces the one made before";
            EXPECT_STREQ (panel->getTable().className, classOfType[type]);
            EXPECT_EQ (panel->getParentComponent(), &p.page);
            EXPECT_TRUE (panel->isVisible());
            EXPECT_FALSE (log.contains ("No such panel"));
            ASSERT_NE (findVoicePanelClass (classOfType[type]), nullptr) << "its snapshot class is registered";
            // The registry is looked up by class name and must lead back to the same type, so the
            // two tables cannot drift apart unnoticed.
            EXPECT_EQ (findVoicePanelClass (classOfType[type])->table().machineType, type);
        }
        else
        {
            EXPECT_EQ (p.page.getPanel (type), nullptr);
            EXPECT_EQ (p.page.getPanels().size(), before);
            EXPECT_TRUE (log.contains (spdlog::level::err, "No such panel: " + std::to_string (type)));
        }
    }
    // The 2 are the type label and the type selector. A replaced panel that stayed a child would
    // make the count too high.
    EXPECT_EQ (p.page.getNumChildComponents(), (int) p.page.getPanels().size() + 2) << "replaced panels left the page";
    EXPECT_EQ (voicePanelClasses().size(), (size_t) numSelectableMachineTypes);
    // Ids below and far above the selectable ones end in the same logged error.
    for (int type : { -1, 48, 1000 })
    {
        log.clear();
        p.page.addPanelToList (type);
        EXPECT_TRUE (log.contains (spdlog::level::err, "No such panel: " + std::to_string (type)));
    }
}

// Before the type is read the page acts as if it were 27, whatever the model holds. Stored type 1
// shows the change on connecting; stored type 27 shows that a real "Disable" looks the same before
// and after.
TEST (MachinePage, ShowsOnlyTheDisabledPanelUntilTheTypeIsRead)
{
    auto rig = startedRig();
    for (int stored : { 1, 27 })
    {
        SCOPED_TRACE (stored);
        // Stored before the page exists, so the expectations ahead of connect() prove that
        // constructing a page does not read it.
        rig->model().getKit().getSound (0).setValueFromMachine (Sound_MachineType, stored, false);
        Page p (*rig, 0);
        EXPECT_STREQ (p.shownClass(), "NoMachinePanel") << "never every panel stacked";
        EXPECT_EQ (p.page.getCurrentType(), 27);
        p.connect();
        EXPECT_STREQ (p.shownClass(), classOfType[stored]);
        EXPECT_EQ (p.page.getCurrentType(), stored);
        EXPECT_EQ (p.page.getTypeSelector().getText(), machineDisplayName (stored));
    }
}

// The type is a plain number, unlike voice parameters such as the hi-hat's Osc Reset, which keep
// their value in the high byte. 13 means type 13 in both directions, and 13 << 8 = 3328 is no type
// at all.
TEST (MachinePage, TheTypeIsRawBothWays)
{
    auto rig = startedRig();
    auto& sound = rig->model().getKit().getSound (0);
    sound.setValueFromMachine (Sound_MachineType, 0, false);
    Page p (*rig, 0);
    p.connect();
    // Fatal on failure, because every step below builds on the panel left by the one before.
    ASSERT_STREQ (p.shownClass(), "BassDrumHardPanel");

    // From the instrument: a type the track offers swaps the panel; others change nothing.
    struct Step
    {
        int value;
        const char* shown;
    };
    // Each row starts from the panel of the row above. 13 comes twice to show that a repeat is
    // harmless; 9 is a real type but belongs to the hi-hat tracks, so track 0 keeps its panel, as
    // it does for 47 and -1.
    const Step steps[] = {
        { 13, "BassDrumFMPanel" }, { 13, "BassDrumFMPanel" }, { 13 << 8, "BassDrumFMPanel" },
        { 9, "BassDrumFMPanel" },  { 47, "BassDrumFMPanel" }, { 28, "DualVCOPanel" },
        { -1, "DualVCOPanel" },    { 27, "NoMachinePanel" },  { 2, "SnareDrumHardPanel" },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.value);
        p.page.onDataChanged (&sound, Sound_MachineType, s.value);
        EXPECT_STREQ (p.shownClass(), s.shown);
    }
    // The value 0 is chosen on purpose: taken for a type it would be "BD Hard", which track 0
    // offers, and the panel would change.
    p.page.onDataChanged (&sound, Sound_BdHardTune, 0);
    EXPECT_STREQ (p.shownClass(), "SnareDrumHardPanel") << "other parameters are not the type";

    // From the user: the selector's position names the type; it is written as it stands, also unchanged.
    p.page.getTypeSelector().setSelectedItemIndex (2, juce::sendNotificationSync); // "BD Fm"
    EXPECT_STREQ (p.shownClass(), "BassDrumFMPanel");
    EXPECT_EQ (modelValue (sound, Sound_MachineType), 13);
    p.page.setSelected (2);
    EXPECT_EQ (modelValue (sound, Sound_MachineType), 13);
    // The instrument takes the new machine and its sound is read back: that read, which sets the type
    // again, is let through before the local values below.
    const auto soundReads = [&]
    {
        std::size_t n = 0;
        for (const auto& t : rig->device.port().receivedWithCommand (0x20))
            n += t.dataType == 4 && t.argument == 0 ? 1 : 0;
        return n;
    };
    // The request must have been seen before waiting for the read to end; otherwise the second
    // wait could return before the read has begun, and its late answer would overwrite the 5
    // stored below.
    ASSERT_TRUE (waitUntil ([&] { return soundReads() > 0; }, 5000));
    ASSERT_TRUE (rig->waitUntilRead());

    LogCapture log;
    // 5 differs from the 13 written before, so any write by a bad index would show. Track 0 does
    // not offer type 5, so its panel stays "BD Fm" either way.
    sound.setValueFromMachine (Sound_MachineType, 5, false);
    // Valid positions are 0 to 13, so 14 is the first one past the end.
    for (int bad : { -1, 14, 1000 })
    {
        p.page.setSelected (bad);
        EXPECT_TRUE (log.contains (spdlog::level::err, "Invalid machine type: " + std::to_string (bad)));
    }
    EXPECT_EQ (modelValue (sound, Sound_MachineType), 5) << "a bad index writes nothing";
    EXPECT_STREQ (p.shownClass(), "BassDrumFMPanel");

    // The popup offers the selector's texts, the current one ticked, and chooses through setSelected.
    std::vector<juce::String> items;
    juce::String ticked;
    log.clear();
    {
        // Stands in for the real popup until the end of the block: the function receives the
        // finished menu and returns the id of the chosen item. Ids are one above the position, so
        // 15 becomes position 14 and must be refused like any other bad index.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& m)
            {
                for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                {
                    items.push_back (it.getItem().text);
                    if (it.getItem().isTicked)
                        ticked = it.getItem().text;
                }
                return 15; // one past track 0's fourteen entries
            });
        p.page.buttonClicked (nullptr);
    }
    EXPECT_EQ (items, names (p.page.getTypeNames()));
    EXPECT_EQ (ticked, "BD Fm");
    EXPECT_TRUE (log.contains (spdlog::level::err, "Invalid machine type: 14"));
    {
        // Id 7 is position 6, the seventh entry of track 0, which is type 28.
        ScopedMenuRunner runner ([] (juce::PopupMenu&) { return 7; }); // "DUAL vco"
        p.page.buttonClicked (nullptr);
    }
    EXPECT_STREQ (p.shownClass(), "DualVCOPanel");
    EXPECT_EQ (modelValue (sound, Sound_MachineType), 28);
    {
        // 0 is what a JUCE menu returns when nothing was chosen. The type must stay at 28 from the
        // choice before.
        ScopedMenuRunner runner ([] (juce::PopupMenu&) { return 0; });
        p.page.buttonClicked (nullptr);
    }
    EXPECT_EQ (modelValue (sound, Sound_MachineType), 28) << "a dismissed menu chooses nothing";
}

TEST (MachinePage, Layout)
{
    auto rig = startedRig();
    struct Case
    {
        int w, h;
        juce::Rectangle<int> label, selector, panel;
    };
    // An 8-pixel margin leaves 96 of 112 in height, and 1000 - 88 - 8 = 904 for the panels. At 50
    // x 10 the margins leave 34 x 0: the label shrinks to that, but the selector keeps 80 x 28 and
    // hangs over at x 8 - 23 = -15 and y -14 + 3 = -11, while the panels start at 42 with no size.
    const Case cases[] = {
        { 1000, 112, { 8, 4, 80, 20 }, { 8, 20 + (96 - 20 - 28) / 2 + 3, 80, 28 }, { 88, 8, 904, 96 } },
        { 1000, 64, { 8, 4, 80, 20 }, { 8, 20 + (48 - 48) / 2 + 3, 80, 28 }, { 88, 8, 904, 48 } },
        { 50, 10, { 8, 4, 34, 0 }, { 8 + (34 - 80) / 2, 0 + (0 - 0 - 28) / 2 + 3, 80, 28 }, { 42, 8, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        Page p (*rig, 8);
        p.page.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (p.page.getTypeLabel().getBounds(), c.label);
        EXPECT_EQ (p.page.getTypeSelector().getBounds(), c.selector);
        // Hidden panels are laid out as well, so one that becomes visible through a change of type
        // already has its bounds.
        for (auto& [type, panel] : p.page.getPanels())
            EXPECT_EQ (panel->getBounds(), c.panel) << type;
    }
}

// The hue must reach the hidden panels too; otherwise a panel shown later, after a change of type,
// would appear in a different one.
TEST (MachinePage, HueGoesToEveryPanel)
{
    auto rig = startedRig();
    Page p (*rig, 10);
    p.page.setHue (14);
    for (auto& [type, panel] : p.page.getPanels())
        EXPECT_EQ (dynamic_cast<HasHue*> (panel.get())->hue, 14) << type;
}
} // namespace tltest::machine
