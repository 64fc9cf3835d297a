/*
 * Drives the device selector's combo box against a fake engine and checks both directions: which
 * menu entries a given device list and pairing produce, and what a pick writes to the plugin state
 * and the device client. The rig sets auto-select and pairing first, then the fake engine
 * publishes its devices, and then the selector is built over the same processor. Changes travel
 * through posted messages, so the tests deliver those before checks that depend on them. The last
 * test compares a rendered selector with a stored image.
 */
#include "EditorTestEnvironment.h"

#include "gui_shared/YetAnotherDeviceSelector.h"
#include "ipc/TandemlinkDeviceList.h"
#include "support/FakeEngineMaster.h"

namespace tltest
{
namespace
{
// The comparable part of a menu item, so that a whole menu can be checked against a literal list.
struct Entry
{
    int id; // 0: separator
    juce::String text;
    bool enabled, ticked;
    bool operator== (const Entry& o) const { return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked; }
};

// Sits in the namespace of Entry so that GoogleTest finds it by argument-dependent lookup and
// prints readable mismatches. The two flags come out as adjacent digits: {3 'Korrim' 01} is
// disabled and ticked.
std::ostream& operator<< (std::ostream& os, const Entry& e)
{
    return os << "{" << e.id << " '" << e.text << "' " << e.enabled << e.ticked << "}";
}

// Reads the combo's root menu without opening a popup. Separators are normalised to id 0 with both
// flags off, and a row drawn by its own component gets the fixed text "custom", so tests need not
// know its real text.
std::vector<Entry> entries (YetAnotherDeviceSelector& s)
{
    std::vector<Entry> out;
    for (juce::PopupMenu::MenuItemIterator it (*s.combo.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.push_back ({ 0, {}, false, false });
        else if (item.customComponent != nullptr)
            out.push_back ({ item.itemID, "custom", item.isEnabled, item.isTicked });
        else
            out.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return out;
}

struct CountingListener : SafeChangeListener
{
    void sourceUpdated (SafeChangeBroadcaster& s) override { ids.push_back (s.changedId); }
    std::vector<juce::Identifier> ids;
};

constexpr uint64_t otherUid = 0x1122334455667788ull, busyUid = 0x0a0b0c0d0e0f0102ull;

/** A rig whose engine lists the given devices, with auto-select and the pairing as asked. */
struct SelectorRig
{
    // The rig member is already started when this body runs, since its default initialiser comes
    // first. Zero means no pairing, and without one the device client is set to 0 as well, so that
    // state and client agree before the test begins.
    SelectorRig (bool autoSelect, bool pairRigDevice)
    {
        auto& state = rig->processor().getPluginState();
        state.setBool (StateIds::AutoSelectDeviceEnabled, autoSelect);
        state.setInt64 (StateIds::SelectedDeviceUID, pairRigDevice ? (juce::int64) rig->uid : 0);
        if (!pairRigDevice)
            rig->processor().getDeviceClient().setSelectedDeviceUID (0);
        EXPECT_TRUE (deliverPostedMessages());
    }
    // Replaces the engine's devices, pushes one event and returns when the processor's list has
    // caught up. The event is an attach if the pushed device is in the new list, otherwise a
    // detach: list ({}, uid) reports uid as gone. The ids are collected first because the devices
    // are moved into the engine.
    void list (std::vector<DeviceDescription> devices, uint64_t pushed)
    {
        std::vector<uint64_t> want;
        for (auto& d : devices)
            want.push_back (d.uid);
        const bool stays = std::find (want.begin(), want.end(), pushed) != want.end();
        auto deviceList = rig->processor().getDeviceClient().getDeviceList();
        CountingListener notices;
        // Registered before the push so that the notice can't slip by unseen.
        deviceList->addChangeListener (&notices);
        rig->engine().setDevices (std::move (devices));
        if (stays)
            rig->engine().pushAttached (pushed);
        else
            rig->engine().pushDetached (pushed);
        // The list holds the devices and has told its listeners (the processor's among them).
        EXPECT_TRUE (waitUntil (
            [&]
            {
                // Matching ids alone are not enough: if the list already held the same devices,
                // the wait would end before the push had arrived.
                if (notices.ids.empty())
                    return false;
                auto have = deviceList->getDeviceUids();
                std::sort (have.begin(), have.end());
                auto sorted = want;
                std::sort (sorted.begin(), sorted.end());
                return have == sorted;
            },
            5000));
        // The listener is a local, so it must be unregistered before it goes out of scope.
        deviceList->removeChangeListener (&notices);
        EXPECT_TRUE (deliverPostedMessages());
    }
    DeviceDescription rigDevice() const { return { rig->uid, 8, "Korrim", 112, 0, 0 }; }
    std::unique_ptr<KorrimEditorRig> rig = startedRig();
};
} // namespace

TEST (DeviceSelector, NothingAttachedOffersAutoSelectAlone)
{
    SelectorRig r (false, false);
    r.list ({}, r.rig->uid);
    YetAnotherDeviceSelector s (r.rig->processor());
    EXPECT_TRUE (deliverPostedMessages());
    // With no devices there is no separator either, just the auto-select row.
    EXPECT_EQ (entries (s), (std::vector<Entry> { { 1001, "custom", true, false } }));
    EXPECT_EQ (s.combo.getText(), "Please select device!");

    r.rig->processor().getPluginState().setBool (StateIds::AutoSelectDeviceEnabled, true);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (entries (s).size(), 1u);
    EXPECT_EQ (s.combo.getText(), "No device selected!");
}

// One selector is taken through unpaired, paired, picked again, unplugged and auto-select toggled.
// The steps build on one another, so their order matters.
TEST (DeviceSelector, StatesOfTheList)
{
    SelectorRig r (false, false);
    r.list ({ r.rigDevice(), { otherUid, 8, "", 112, 0, 0 }, { busyUid, 8, "Busy", 112, 0, 1 } }, otherUid);
    YetAnotherDeviceSelector s (r.rig->processor());
    EXPECT_TRUE (deliverPostedMessages());

    // Unpaired: free devices enabled, the one streaming to another client never.
    auto names = s.getItemMap();
    ASSERT_EQ (names.size(), 3u);
    // Finds a device's menu id by its uid, so the test assumes no order among the devices; -1
    // means not listed.
    auto idOf = [&] (uint64_t uid)
    {
        for (auto& [id, u] : s.getItemMap())
            if (u == uid)
                return id;
        return -1;
    };
    const int rigId = idOf (r.rig->uid), otherId = idOf (otherUid), busyId = idOf (busyUid);
    auto e = entries (s);
    // Auto-select, a separator and three devices.
    ASSERT_EQ (e.size(), 5u);
    EXPECT_EQ (e[0].id, 1001);
    EXPECT_EQ (e[1].id, 0) << "separator";
    const std::map<int, Entry> unpaired = { { rigId, { rigId, "Korrim", true, false } },
                                            { otherId, { otherId, "UNKNOWN NAME", true, false } },
                                            { busyId, { busyId, "Busy", false, false } } };
    // The lookup with at() throws for an id outside the map, so an unexpected row fails the test
    // too.
    for (size_t i = 2; i < e.size(); ++i)
        EXPECT_EQ (e[i], unpaired.at (e[i].id));
    EXPECT_EQ (s.combo.getText(), "Please select device!");

    // Picking a device pairs it and stores its name with it.
    auto& state = r.rig->processor().getPluginState();
    s.combo.setSelectedId (rigId, juce::sendNotificationSync);
    EXPECT_EQ ((uint64_t) state.getInt64 (StateIds::SelectedDeviceUID, 0), r.rig->uid);
    EXPECT_EQ (state.getSelectedDeviceName(), "Korrim");
    EXPECT_EQ (r.rig->processor().getDeviceClient().getSelectedDeviceUID(), r.rig->uid);
    EXPECT_TRUE (deliverPostedMessages());
    e = entries (s);
    // Unpair goes in at index 1 and pushes the separator to 2, so the devices now start at 3. All
    // of them are disabled while one is paired.
    ASSERT_EQ (e.size(), 6u);
    EXPECT_EQ (e[1].id, 1002) << "Unpair offered";
    for (size_t i = 3; i < e.size(); ++i)
    {
        EXPECT_FALSE (e[i].enabled) << e[i];
        EXPECT_EQ (e[i].ticked, e[i].id == rigId) << e[i];
    }
    EXPECT_EQ (s.combo.getText(), "Korrim");

    // Picking the paired device again writes nothing.
    CountingListener writes;
    state.addChangeListener (&writes);
    // The combo ignores a pick of the id it already shows, so its selection is cleared silently
    // first to make the second pick reach the selector.
    s.combo.setSelectedId (0, juce::dontSendNotification);
    s.combo.setSelectedId (rigId, juce::sendNotificationSync);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (writes.ids.empty());
    state.removeChangeListener (&writes);

    // The paired device unplugged: kept under its stored name, disabled and ticked, one past the list.
    r.list ({ { otherUid, 8, "", 112, 0, 0 }, { busyUid, 8, "Busy", 112, 0, 1 } }, r.rig->uid);
    e = entries (s);
    ASSERT_FALSE (e.empty());
    EXPECT_EQ (e.back(), (Entry { 3, "Korrim", false, true }));
    EXPECT_EQ (s.combo.getSelectedId(), 3);
    EXPECT_EQ (s.combo.getText(), "Korrim");

    // Auto-select toggled does not unpair.
    s.combo.setSelectedId (1001, juce::sendNotificationSync);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (state.getBool (StateIds::AutoSelectDeviceEnabled, false));
    EXPECT_NE (state.getInt64 (StateIds::SelectedDeviceUID, 0), 0);
}

// The inner block covers auto-select off, and its selector and rig are gone before the second rig
// starts with auto-select on.
TEST (DeviceSelector, UnpairWithAutoSelectPairsTheNextFreeDeviceWithoutItTheStateIsCleared)
{
    {
        SelectorRig r (false, true);
        r.list ({ r.rigDevice() }, r.rig->uid);
        YetAnotherDeviceSelector s (r.rig->processor());
        EXPECT_TRUE (deliverPostedMessages());
        s.combo.setSelectedId (1002, juce::sendNotificationSync);
        EXPECT_TRUE (deliverPostedMessages());
        auto& state = r.rig->processor().getPluginState();
        // The fallback of -1 tells a stored 0 from a value that is absent.
        EXPECT_EQ (state.getInt64 (StateIds::SelectedDeviceUID, -1), 0);
        EXPECT_EQ (state.getSelectedDeviceName(), "");
        EXPECT_EQ (r.rig->processor().getDeviceClient().getSelectedDeviceUID(), 0u);
        EXPECT_EQ (s.combo.getText(), "Please select device!");
    }
    SelectorRig r (true, true);
    r.list ({ r.rigDevice() }, r.rig->uid);
    YetAnotherDeviceSelector s (r.rig->processor());
    EXPECT_TRUE (deliverPostedMessages());
    s.combo.setSelectedId (1002, juce::sendNotificationSync);
    auto& state = r.rig->processor().getPluginState();
    // Pairing again takes a round of messages, hence the wait instead of a direct check.
    EXPECT_TRUE (waitUntil ([&] { return (uint64_t) state.getInt64 (StateIds::SelectedDeviceUID, 0) == r.rig->uid; }, 5000))
        << "the free device is paired again at once";
}

TEST (DeviceSelector, RendersThePairedDevice)
{
    SelectorRig r (true, true);
    r.list ({ r.rigDevice() }, r.rig->uid);
    YetAnotherDeviceSelector s (r.rig->processor());
    s.setSize (160, 20);
    EXPECT_TRUE (deliverPostedMessages());
    expectMatchesGolden (RenderHarness::snapshot (s, 160, 20), "DeviceSelector");
}
} // namespace tltest
