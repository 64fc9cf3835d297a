// The Plug and Play manager's bus relations: an invalidation is handled on the manager's own thread,
// which asks the bus for its children, starts each new one with the driver registered for its
// hardware id and removes the ones that vanished. A parent's removal removes its children first.
#include "Internal.h"
#include "win32/AsciiCase.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Work flows from queueBusRelations through a queue to a single worker, whose enumerate compares
// the bus's answer with the children known for that parent, removes the missing ones and then
// starts the new ones. The recursive lock spans a whole operation and is taken before the field
// mutex; the field mutex is released before drivers are called, so they can call back in. A known
// child holds one device reference, which removeChild drops.
struct Child
{
    PDEVICE_OBJECT device; // referenced while known
    bool started;
};

struct PnpState
{
    // Recursive so that a removal made during an operation can enter removeChildren on the same
    // thread.
    std::recursive_mutex pnp; // one Plug and Play operation at a time
    std::mutex mutex;         // the fields below
    std::condition_variable changed;
    std::deque<PDEVICE_OBJECT> queue; // each referenced
    bool busy = false;
    bool workerRunning = false;
    std::vector<std::pair<std::string, PDRIVER_OBJECT>> drivers; // lower-case hardware id
    std::map<PDEVICE_OBJECT, std::vector<Child>> children;
    uint32_t nextInstance = 1;

    static PnpState& get()
    {
        static PnpState* s = new PnpState; // lives to the end of the process with its worker
        return *s;
    }
};

// A multi-string of the child (IRP_MN_QUERY_ID); empty when refused.
std::vector<std::string> queryIds (PDEVICE_OBJECT child, BUS_QUERY_ID_TYPE type)
{
    IO_STACK_LOCATION p {};
    p.Parameters.QueryId.IdType = type;
    ULONG_PTR information = 0;
    std::vector<std::string> out;
    NTSTATUS status = kernel::sim::sendPnp (child, IRP_MN_QUERY_ID, &p, &information);
    auto* text = reinterpret_cast<PWSTR> (information);
    if (!NT_SUCCESS (status) || !text)
        return out;
    // At most 64 strings of 512 characters: a child's answer is not trusted to be terminated sooner.
    const WCHAR* at = text;
    for (int n = 0; n < 64 && *at; ++n)
    {
        size_t len = 0;
        while (len < 512 && at[len])
            ++len;
        out.push_back (kernel::sim::toUtf8 (at, len));
        // The string was cut at 512 characters, so the start of the next one is unknown; the cut
        // part is kept and reading stops.
        if (at[len])
            break;
        at += len + 1;
    }
    ExFreePool (text);
    return out;
}

// The order of the child's ids comes first, then the order of registration. A null result means no
// match, which an empty id list always gives.
PDRIVER_OBJECT driverFor (const std::vector<std::string>& ids)
{
    PnpState& s = PnpState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    for (const std::string& id : ids)
        for (auto& [hardwareId, driver] : s.drivers)
        {
            const std::string lower = win32::asciiLower (id);
            const bool prefix = !hardwareId.empty() && hardwareId.back() == '*';
            // A trailing star matches by prefix: "usb\vid_1234*" compares the first 12 characters,
            // so "USB\VID_1234&PID_0001" fits. A lone "*" compares none and fits every id.
            if (prefix ? lower.compare (0, hardwareId.size() - 1, hardwareId, 0, hardwareId.size() - 1) == 0 : lower == hardwareId)
                return driver;
        }
    return nullptr;
}

void removeChild (Child& c, bool surprise)
{
    // A child that did not start has no driver stack to remove; only its reference is dropped.
    if (c.started)
    {
        if (surprise)
            kernel::sim::surpriseRemoveDevice (c.device);
        else if (!NT_SUCCESS (kernel::sim::removeDevice (c.device)))
            kernel::sim::surpriseRemoveDevice (c.device);
    }
    // Comes last, since this may be the final reference and the removals above still use the
    // device.
    ObfDereferenceObject (c.device);
}

void enumerate (PDEVICE_OBJECT parent)
{
    PnpState& s = PnpState::get();
    std::lock_guard<std::recursive_mutex> pnp (s.pnp);
    IO_STACK_LOCATION p {};
    p.Parameters.QueryDeviceRelations.Type = BusRelations;
    ULONG_PTR information = 0;
    NTSTATUS status = kernel::sim::sendPnp (parent, IRP_MN_QUERY_DEVICE_RELATIONS, &p, &information);
    auto* relations = reinterpret_cast<PDEVICE_RELATIONS> (information);
    if (!NT_SUCCESS (status))
    {
        // A refused query leaves the known children as they are.
        if (relations)
        {
            // Each object in the list arrives with a reference that the receiver must drop.
            for (ULONG i = 0; i < relations->Count; ++i)
                ObfDereferenceObject (relations->Objects[i]);
            ExFreePool (relations);
        }
        return;
    }
    std::vector<PDEVICE_OBJECT> now;
    if (relations)
    {
        for (ULONG i = 0; i < relations->Count && i < 256; ++i)
            now.push_back (relations->Objects[i]); // the list's references
        ExFreePool (relations);
    }
    std::vector<Child> gone, fresh;
    {
        std::lock_guard<std::mutex> lock (s.mutex);
        std::vector<Child>& known = s.children[parent];
        for (auto it = known.begin(); it != known.end();)
        {
            if (std::find (now.begin(), now.end(), it->device) == now.end())
            {
                // The reference moves with the copy, and removeChild drops it.
                gone.push_back (*it);
                it = known.erase (it);
            }
            else
            {
                ++it;
            }
        }
        for (PDEVICE_OBJECT d : now)
        {
            const bool isKnown = std::any_of (known.begin(), known.end(), [d] (const Child& c) { return c.device == d; });
            // The known entry already holds a reference, so the list's extra one goes. It cannot
            // be the last, so nothing is destroyed under the mutex.
            if (isKnown)
                ObfDereferenceObject (d);
            else
                fresh.push_back (Child { d, false });
        }
    }
    // The bus no longer reports these, so they are removed as a surprise, without asking the
    // driver.
    for (Child& c : gone)
        removeChild (c, true);
    for (Child& c : fresh)
    {
        std::vector<std::string> ids = queryIds (c.device, BusQueryHardwareIDs);
        PDRIVER_OBJECT driver = driverFor (ids);
        if (!driver)
        {
            DbgPrint ("PnP: no driver for child %p (%s)\n", static_cast<void*> (c.device), ids.empty() ? "no hardware id" : ids[0].c_str());
        }
        else
        {
            std::vector<std::string> instance = queryIds (c.device, BusQueryInstanceID);
            // A driver was found, so ids has at least one entry. The first id is used even if a
            // later one matched: "root\x" without an instance id becomes "root\x\1".
            std::string id = ids[0] + "\\";
            {
                std::lock_guard<std::mutex> lock (s.mutex);
                id += instance.empty() ? std::to_string (s.nextInstance++) : instance[0];
            }
            NTSTATUS started = kernel::sim::startDevice (driver, c.device, id);
            c.started = NT_SUCCESS (started);
            if (!c.started)
                DbgPrint ("PnP: child %s failed to start: %08X\n", id.c_str(), unsigned (started));
        }
        std::lock_guard<std::mutex> lock (s.mutex);
        // Recorded even without a driver or after a failed start. The next enumeration then sees
        // it as known and does not retry; it must vanish and return to get another attempt.
        s.children[parent].push_back (c);
    }
}

void worker()
{
    PnpState& s = PnpState::get();
    std::unique_lock<std::mutex> lock (s.mutex);
    for (;;)
    {
        s.changed.wait (lock, [&] { return !s.queue.empty(); });
        PDEVICE_OBJECT parent = s.queue.front();
        s.queue.pop_front();
        // Set under the same lock as the pop, so waitForPnpWork cannot see an empty queue while
        // this device is still being handled.
        s.busy = true;
        lock.unlock();
        // The device may have been deleted while it waited; the queue's reference keeps its memory
        // readable for this test.
        if (!__atomic_load_n (&parent->deletePending, __ATOMIC_SEQ_CST))
            enumerate (parent);
        ObfDereferenceObject (parent);
        lock.lock();
        s.busy = false;
        s.changed.notify_all();
    }
}

} // namespace

namespace kernel::detail
{

void queueBusRelations (PDEVICE_OBJECT device)
{
    PnpState& s = PnpState::get();
    // Taken before the device is queued, because the worker may finish with it and drop the
    // reference at once.
    ObfReferenceObject (device);
    std::lock_guard<std::mutex> lock (s.mutex);
    s.queue.push_back (device);
    if (!s.workerRunning)
    {
        s.workerRunning = true;
        std::thread (worker).detach();
    }
    // The worker and waitForPnpWork share this condition, so waking just one thread could wake the
    // wrong one.
    s.changed.notify_all();
}

void removeChildren (PDEVICE_OBJECT parent, bool surprise)
{
    PnpState& s = PnpState::get();
    // Waits for an enumeration on another thread to finish, so its new children are in the list
    // taken below.
    std::lock_guard<std::recursive_mutex> pnp (s.pnp);
    std::vector<Child> known;
    {
        std::lock_guard<std::mutex> lock (s.mutex);
        auto it = s.children.find (parent);
        if (it == s.children.end())
            return;
        // The list is detached before any removal, so a nested call for the same parent finds
        // nothing and no child is removed twice.
        known.swap (it->second);
        s.children.erase (it);
    }
    for (Child& c : known)
        removeChild (c, surprise);
}

} // namespace kernel::detail

namespace kernel::sim
{

void registerHardwareDriver (const std::string& hardwareId, PDRIVER_OBJECT driver)
{
    PnpState& s = PnpState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    s.drivers.emplace_back (win32::asciiLower (hardwareId), driver);
}

// Drops every id registered for the driver; children it has already started are left alone.
void unregisterHardwareDriver (PDRIVER_OBJECT driver)
{
    PnpState& s = PnpState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    s.drivers.erase (std::remove_if (s.drivers.begin(), s.drivers.end(), [driver] (const auto& d) { return d.second == driver; }),
                     s.drivers.end());
}

// Must not be called from the worker's own thread: busy stays true there and the wait would not
// end.
void waitForPnpWork()
{
    PnpState& s = PnpState::get();
    std::unique_lock<std::mutex> lock (s.mutex);
    s.changed.wait (lock, [&] { return s.queue.empty() && !s.busy; });
}

// The pointers carry no references, so they hold only while the children stay known. Children that
// did not start are left out.
std::vector<PDEVICE_OBJECT> childDevices (PDEVICE_OBJECT parent)
{
    PnpState& s = PnpState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    std::vector<PDEVICE_OBJECT> out;
    auto it = s.children.find (parent);
    if (it != s.children.end())
        for (const Child& c : it->second)
            if (c.started)
                out.push_back (c.device);
    return out;
}

} // namespace kernel::sim
