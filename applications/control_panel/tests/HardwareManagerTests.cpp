// The hardware manager's lists, selection and events, and the device manager above it.
#include "PanelTestSupport.h"

#include "control_panel/DriverSettings.h"
#include "control_panel/DurnavelHardwareManager.h"
#include "control_panel/DurnavelTandemlinkDevice.h"
#include "control_panel/TandemlinkManager.h"

#include <functional>

namespace
{
// One override serves both listener interfaces, so the same object can watch either manager.
// Several listeners may share one order vector, which then records the sequence in which they were
// called.
struct CountingListener : HardwareManagerIfc::Listener, TandemlinkManager::Listener
{
    int changes = 0, invalid = 0;
    std::function<void()> onChange;
    std::vector<std::string>* order = nullptr;
    std::string name;
    void devicesChanged() override
    {
        ++changes;
        if (order)
            order->push_back (name);
        // The hook runs after the call has been counted and recorded, so a listener that removes
        // itself here still shows up in that round.
        if (onChange)
            onChange();
    }
    void invalidDeviceAttached() override { ++invalid; }
};

// Builds the managers on demand, so a test can plug instruments before the first scan. The scan
// runs inside the manager's constructor, before the listener is added.
struct Rig : PanelTest
{
    std::unique_ptr<DriverSettings> settings;
    std::unique_ptr<TandemlinkManager> manager;
    CountingListener listener;

    void start()
    {
        settings = std::make_unique<DriverSettings>();
        manager = std::make_unique<TandemlinkManager> (settings.get(), nullptr);
        manager->addListener (&listener);
    }
    HardwareManagerIfc& hw() { return *manager->hardwareManager; }
    // The cast is unchecked and relies on the manager having created exactly this class.
    DurnavelHardwareManager& durnavel() { return static_cast<DurnavelHardwareManager&> (hw()); }
    ~Rig() override
    {
        // Members are destroyed in reverse order, so the listener would go before the manager that
        // still points to it. Resetting by hand ends the manager first, then the settings it was
        // given a pointer to.
        manager.reset();
        settings.reset();
    }
};
} // namespace

using HardwareManager = Rig;

TEST_F (HardwareManager, TheFirstScanFillsTheListsBeforeAnyListenerAndAnAttachSelects)
{
    fake.plug (korrim (0x11));
    start();
    ASSERT_EQ (hw().connectedDevices.size(), 1u);
    // The instrument is already listed and selected, but the scan was over before the listener
    // joined.
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x11u);

    fake.plug (vessik (0x22));
    deviceChange();
    EXPECT_EQ (listener.changes, 2) << "once from the selection, once from the event";
    // A newly attached instrument takes the selection from the one before it.
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x22u);
    ASSERT_NE (hw().getDevice (0x22), nullptr);
    EXPECT_EQ (hw().getDevice (0x22)->getName(), "My Vessik");
    EXPECT_EQ (hw().getDevice (0x99), nullptr);
    EXPECT_TRUE (log.contains (spdlog::level::info, "Adding \"My Vessik\" to connected devices list, type: Vessik, id: 0x0000000000000022, "
                                                    "os name: OS 1.25, os version: 125."));
}

TEST_F (HardwareManager, DetachingMovesTheSelectionAsItShould)
{
    const uint32_t a = fake.plug (korrim (0x11)), b = fake.plug (vessik (0x22)), c = fake.plug (faltrum (0x33));
    start();
    // The order of plugging is the order of the list, and the positions below depend on it.
    ASSERT_EQ (hw().getDeviceUids(), juce::Array<juce::uint64> ({ 0x11, 0x22, 0x33 }));
    ASSERT_TRUE (hw().selectDevice (0x33));

    // An unselected one goes: the same instrument stays selected at its new position.
    fake.unplug (a);
    deviceChange();
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x33u);
    // The instrument was at position 2 and moves to 1 when the first entry goes. The index must
    // follow it, or it would point past the end of the two that are left.
    EXPECT_EQ (hw().selectedIndex, 1);

    // The selected one goes: the first left is selected.
    fake.unplug (c);
    deviceChange();
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x22u);

    // The last one goes: index 0, nothing selected.
    fake.unplug (b);
    deviceChange();
    EXPECT_TRUE (hw().connectedDevices.empty());
    // An empty list also has index 0, so the index alone doesn't tell whether something is
    // selected. The device pointer or the uid does.
    EXPECT_EQ (hw().selectedIndex, 0);
    EXPECT_EQ (hw().getSelectedDevice(), nullptr);
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0u);
    EXPECT_TRUE (log.contains ("Removing \"My Vessik\" from connected devices list, type: Vessik, id: 0x0000000000000022"));
    EXPECT_EQ (fake.openHandles(), 0);
}

TEST_F (HardwareManager, SelectionByUid)
{
    fake.plug (korrim (0x11));
    fake.plug (vessik (0x22));
    start();
    ASSERT_TRUE (hw().selectDevice (0x22));
    listener.changes = 0;

    // Uid 0 stands for no device, as the getter returns it when nothing is selected. Asking for it
    // is refused before anything changes.
    EXPECT_FALSE (hw().selectDevice (0));
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x22u);

    // An unknown uid is different: the call returns false, yet it moves the selection to the first
    // instrument and notifies. Callers can't take false to mean that nothing happened.
    EXPECT_FALSE (hw().selectDevice (0x77));
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (hw().selectedIndex, 0);
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x11u);
}

TEST_F (HardwareManager, DuplicateUidsAreListedOnceAndBoundTheIndex)
{
    fake.plug (korrim (0x11));
    fake.plug (vessik (0x11));
    start();
    EXPECT_EQ (hw().connectedDevices.size(), 2u);
    // Both instruments are connected, but the uid list has one entry. Positions are checked
    // against that shorter list, so position 1 gives nothing although a second device exists.
    EXPECT_EQ (hw().getDeviceUids(), juce::Array<juce::uint64> ({ 0x11 }));
    EXPECT_NE (hw().getDeviceAt (0), nullptr);
    EXPECT_EQ (hw().getDeviceAt (1), nullptr);
    EXPECT_EQ (hw().getDeviceAt (-1), nullptr);
}

TEST_F (HardwareManager, ListenersMayRemoveThemselvesDuringTheWalk)
{
    start();
    std::vector<std::string> order;
    CountingListener l[4];
    for (int i = 0; i < 4; ++i)
    {
        l[i].name = std::to_string (i);
        l[i].order = &order;
        hw().addListener (&l[i]);
    }
    // If the repeated add were taken, "0" would appear twice in the order below.
    hw().addListener (&l[0]); // once only
    l[2].onChange = [&] { hw().removeListener (&l[2]); };
    l[3].onChange = [&] { hw().removeListener (&l[3]); };
    hw().sendDevicesChanged();
    // The walk goes from the last listener to the first. When one removes itself, only places
    // already visited shift, so "2" is still called after "3" has gone.
    EXPECT_EQ (order, std::vector<std::string> ({ "3", "2", "1", "0" }));
    order.clear();
    hw().sendDevicesChanged();
    EXPECT_EQ (order, std::vector<std::string> ({ "1", "0" }));

    // The same for the device manager's listeners.
    order.clear();
    // The rig's own listener is registered with this manager too, but it has no order vector and
    // so leaves no entry.
    CountingListener m[3];
    for (int i = 0; i < 3; ++i)
    {
        m[i].name = "m" + std::to_string (i);
        m[i].order = &order;
        manager->addListener (&m[i]);
    }
    m[1].onChange = [&] { manager->removeListener (&m[1]); };
    manager->devicesChanged();
    EXPECT_EQ (order, std::vector<std::string> ({ "m2", "m1", "m0" }));
    // Adding a listener that is already present and removing it once must leave it out entirely. A
    // second entry would show as "m2" in the next round.
    manager->addListener (&m[2]);
    manager->removeListener (&m[2]);
    order.clear();
    manager->devicesChanged();
    EXPECT_EQ (order, std::vector<std::string> ({ "m0" }));
    // The listeners are locals and the managers live until the rig is destroyed, so all must be
    // taken off here. Removing one that is already gone does no harm.
    for (auto& x : l)
        hw().removeListener (&x);
    for (auto& x : m)
        manager->removeListener (&x);
}

TEST_F (HardwareManager, InvalidAttachmentsAreKeptApartAndReported)
{
    // Three ways to be invalid: the control file can't be opened, the vendor name is empty, or the
    // vendor requests fail.
    auto closed = vessik (0x22);
    closed.controlOpenFails = true;
    auto noVendor = faltrum (0x33);
    noVendor.vendorName.clear();
    auto noOs = korrim (0x44);
    noOs.vendorRequestsFail = true;
    start();
    std::vector<uint32_t> ids;
    for (auto& instrument : { closed, noVendor, noOs })
    {
        const int before = listener.changes;
        const int invalidBefore = listener.invalid;
        const uint32_t id = fake.plug (instrument);
        ids.push_back (id);
        deviceChange();
        EXPECT_EQ (listener.invalid, invalidBefore + 1) << instrument.productName;
        // Only the event itself notifies. A valid arrival gives two calls, because it also changes
        // the selection.
        EXPECT_EQ (listener.changes, before + 1);
        USBDevice* record = entryFor (id);
        ASSERT_NE (record, nullptr);
        // Both lookups return -1 for a record they don't hold, so the pair shows that the device
        // is in the invalid list alone.
        EXPECT_EQ (durnavel().indexOfConnectedDevice (record), -1);
        EXPECT_NE (durnavel().indexOfInvalidDevice (record), -1);
    }
    EXPECT_TRUE (hw().connectedDevices.empty());
    EXPECT_EQ (hw().invalidDevices.size(), 3u);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Tried to add invalid device"));
    // The device that could not open its record holds none of it.
    auto* model = dynamic_cast<DurnavelTandemlinkDevice*> (hw().invalidDevices[0].get());
    ASSERT_NE (model, nullptr);
    EXPECT_FALSE (model->isOpen());
    EXPECT_FALSE (model->valid);
    EXPECT_EQ (model->getAttachedRecord()->referenceCount, 1);

    // Unplugged, each leaves the invalid list and the table without a fault.
    for (uint32_t id : ids)
        fake.unplug (id);
    deviceChange();
    EXPECT_TRUE (hw().invalidDevices.empty());
    EXPECT_TRUE (log.contains ("Removing \"My Faltrum\" from invalid devices list, type: Faltrum"));
    // A name, type or id that couldn't be read is logged with these placeholders, so removal works
    // without them.
    EXPECT_TRUE (log.contains ("Removing \"N/A\" from invalid devices list, type: Undefined, id: 0x0000000000000000"));
}

TEST_F (HardwareManager, ConfigurationEventsReloadTheDeviceAndTheDriverSettings)
{
    const uint32_t a = fake.plug (korrim (0x11));
    start();
    // The device is fetched before the event and checked after it, which shows that the reload
    // updates the same object and doesn't replace it.
    auto device = hw().getDevice (0x11);
    ASSERT_NE (device, nullptr);
    fake.instrument (a)->name = FakeUsbControl::nameBytes ("Renamed");
    fake.instrument (a)->buffer[0] = 1024;
    fake.notify (a, 0x0008);
    listener.changes = 0;
    // The notification only waits at the instrument until the poll reads it, so nothing has
    // changed before this tick.
    tick();
    EXPECT_EQ (device->getName(), "Renamed");
    EXPECT_EQ (settings->getPreferredBufferSize(), 1024);
    EXPECT_EQ (listener.changes, 1);

    // Controls, the open request and the unhandled event: logs and one notification each.
    fake.notify (a, 0x1000 | 0x8000);
    tick();
    // One word can carry several bits, and each becomes an event of its own: the two bits raise
    // the count from 1 to 3 in a single tick.
    EXPECT_EQ (listener.changes, 3);
    EXPECT_TRUE (log.contains (spdlog::level::info, "Open control panel request."));
    EXPECT_TRUE (log.contains (spdlog::level::warn, "Unhandled driver event 6 from device: 0x"));

    // An event for a record no list holds: only the settings reload and the notification.
    EXPECT_FALSE (durnavel().changeDeviceConfiguration (nullptr));
    EXPECT_FALSE (durnavel().detachDevice (nullptr));
    EXPECT_TRUE (log.contains (spdlog::level::err, "doesn't exist in connected devices list, cannot remove."));
    // Without a context there is no manager to pass the event to, so the callback logs the error
    // and returns.
    DurnavelHardwareManager::StaticDriverApiCallback (nullptr, nullptr, 1);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Getting driver callback but no context is present."));
}

TEST_F (HardwareManager, DestructionDetachesTheConnectedInstrumentsOnly)
{
    fake.plug (korrim (0x11));
    fake.plug (vessik (0x22));
    auto broken = faltrum (0x33);
    broken.controlOpenFails = true;
    fake.plug (broken);
    start();
    ASSERT_EQ (hw().connectedDevices.size(), 2u);
    ASSERT_EQ (hw().invalidDevices.size(), 1u);
    // Attaching has already written to the log. Clearing it makes the counts below cover the
    // destruction alone.
    log.clear();
    manager.reset();
    EXPECT_EQ (log.count ("Removing \""), 2u);
    // Equal counts on both lines prove that no removal came from the invalid list.
    EXPECT_EQ (log.count ("from connected devices list"), 2u);
    EXPECT_EQ (getDeviceListenerWindow(), nullptr);
    EXPECT_EQ (fake.openHandles(), 0);
}

TEST_F (HardwareManager, ASecondManagerStartsNothingAndStopsNothing)
{
    fake.plug (korrim (0x11));
    start();
    {
        // The first manager already runs the driver access, so this one gets no devices. Its
        // destruction at the end of the block must leave the listener window and the first
        // manager's list alone.
        DurnavelHardwareManager second (settings.get(), nullptr, 0);
        EXPECT_TRUE (second.connectedDevices.empty());
    }
    EXPECT_NE (getDeviceListenerWindow(), nullptr);
    EXPECT_EQ (hw().connectedDevices.size(), 1u);
}

TEST_F (HardwareManager, SelectFirstAvailableDevice)
{
    start();
    EXPECT_FALSE (manager->selectFirstAvailableDevice());
    EXPECT_EQ (hw().selectedIndex, 0);
    // Listeners are told even when there was nothing to select and the call returned false.
    EXPECT_EQ (listener.changes, 1);

    fake.plug (korrim (0x11));
    fake.plug (vessik (0x22));
    deviceChange();
    // Both arrive in one device change and the later one ends up selected, so choosing the first
    // is a real change, which notifies twice.
    ASSERT_EQ (hw().getSelectedDeviceUid(), 0x22u);
    listener.changes = 0;
    EXPECT_TRUE (manager->selectFirstAvailableDevice());
    EXPECT_EQ (hw().getSelectedDeviceUid(), 0x11u);
    EXPECT_EQ (listener.changes, 2);
}
