// The driver's load and unload, device start with its ports, the miniport and the pins clients open,
// all on a fake MIDI child started by the simulated PnP manager.
#include "kernel/Simulation.h"
#include "midi/MidiDriver.h"
#include "midi/MidiMiniport.h"
#include "midi/USBMidiAdapter.h"
#include "portcls/Objects.h"
#include "portcls/PinRequests.h"
#include "support/FakeMidiChild.h"
#include "support/TestUtil.h"
#include "usbdriver/UsbDeviceId.h"
#include "zqcore/coreinit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using midi_test::FakeMidiChild;

namespace
{

// With this vendor id the driver makes two ports even for product numbers that get a single port
// under VENDOR_ZANDORIX. The value matches the VID_2A1B in the instance id of the pool failure
// test.
constexpr uint16_t kOtherVendor = 0x2A1B;

std::vector<kernel::sim::DeviceInterface> midiInterfaces()
{
    // A port registers its interface in three categories. Listing just the audio category
    // therefore yields one entry per port, and the tests can use the size of this list as the port
    // count.
    std::vector<kernel::sim::DeviceInterface> out;
    for (auto& i : kernel::sim::enabledDeviceInterfaces (KSCATEGORY_AUDIO))
        out.push_back (i);
    return out;
}

// Builds one stream record: a 16-byte header (time, group, byte count) followed directly by the
// payload. A three-byte note gives 19 bytes in all. The count is taken from the payload, so tests
// that need a wrong count patch the bytes afterwards.
std::vector<uint8_t> record (std::vector<uint8_t> bytes, uint32_t group = 1, uint64_t time = 0)
{
    tlks::MidiRecordHeader h { time, group, uint32_t (bytes.size()) };
    // Sized once: the header, then the bytes.
    std::vector<uint8_t> out (sizeof h + bytes.size());
    std::memcpy (out.data(), &h, sizeof h);
    std::copy (bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t> (sizeof h));
    return out;
}

// Records in one write lie back to back with no padding between them, so joining the vectors is
// enough to build a write of several records.
std::vector<uint8_t> concat (std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// The condition after the queued DPCs have run.
bool waitFor (const std::function<bool()>& done)
{
    return tltest::waitUntil (
        [&]
        {
            // Flushing inside the poll means that DPCs queued since the last look have run before
            // the condition is evaluated. A condition that is true at once still gets one flush.
            KeFlushQueuedDpcs();
            return done();
        },
        10000);
}

// The driver loaded as the device host loads it; a device is a fake child started by the PnP manager.
class MidiDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel::sim::clearDebugLines();
        kernel::sim::clearBugChecks();
        // Two pool marks are kept. This one is taken before the load, so TearDown can check that
        // unloading gives back what DriverEntry allocated. The later one excludes the driver's own
        // blocks and serves the per-device leak checks.
        loadMark = kernel::sim::poolMark();
        irps = kernel::sim::liveIrpCount();
        ASSERT_EQ (kernel::sim::loadDriver ("TandemlinkMidiDriver", &MidiDriver::DriverEntry, &driver), STATUS_SUCCESS);
        // Devices started after this leave nothing behind once removed.
        mark = kernel::sim::poolMark();
    }

    void TearDown() override
    {
        // The device has to go before the driver is unloaded, and the counts are compared after
        // both. A test that returns early on a failed ASSERT still passes through here, so the
        // child is removed in that case too.
        removeChild();
        kernel::sim::unloadDriver (driver);
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (loadMark).empty())
            << kernel::sim::poolLiveBlocks (loadMark).size() << " pool blocks left";
        EXPECT_EQ (kernel::sim::liveIrpCount(), irps);
        EXPECT_EQ (portcls::sim::livePinCount(), 0);
        EXPECT_TRUE (kernel::sim::bugChecks().empty()) << kernel::sim::bugChecks().front();
    }

    // Leaves `started` untouched, so a caller that expects success has to set it. The instance id
    // is the same for every vendor and product; the ids that decide the number of ports come from
    // the fake child, not from this string.
    NTSTATUS startChild (uint16_t vendor, uint16_t product)
    {
        child = new FakeMidiChild (vendor, product);
        return kernel::sim::startDevice (driver, child->device(), "USB\\VID_1935&PID_0008&MI_01\\1");
    }

    void removeChild()
    {
        if (!child)
            return;
        // The PnP removal is run just for a device that was started and not yet removed. Tests
        // that do a surprise removal clear `started` themselves, so that here the child is merely
        // deleted. Calling this twice does no harm, because the pointer is cleared.
        if (started)
            kernel::sim::removeDevice (child->device());
        started = false;
        delete child;
        child = nullptr;
    }

    void start (uint16_t vendor, uint16_t product)
    {
        // A failed ASSERT leaves this helper but not the test that called it. `started` then stays
        // false, and the cleanup deletes the child without a PnP removal.
        ASSERT_EQ (startChild (vendor, product), STATUS_SUCCESS);
        started = true;
    }

    // Opens "<interface>\pin<n>" of the port whose reference string ends in `port` ("1" or "2").
    NTSTATUS openPin (const std::string& port, int pin, PFILE_OBJECT* file)
    {
        for (auto& i : midiInterfaces())
            if (i.path.size() > 2 && i.path.compare (i.path.size() - 2, 2, "_" + port) == 0)
            {
                // The simulation splits the path into the device that owns the interface and the
                // remainder, for example "\ZANDORIX_TANDEMLINK_MIDI_1\pin0". The remainder is the
                // file name that the create request carries, and from it the driver learns which
                // pin is meant.
                std::string rest;
                PDEVICE_OBJECT device = kernel::sim::findInterfaceDevice (i.path + "\\pin" + std::to_string (pin), &rest);
                if (!device)
                    return STATUS_OBJECT_NAME_NOT_FOUND;
                // Opens and control requests run as process 7 in user mode. The capture test
                // creates its event in the same process, because a handle value has a meaning only
                // within the process that owns it.
                kernel::sim::ScopedProcess client (7);
                return kernel::sim::createFile (device, rest, UserMode, file);
            }
        return STATUS_OBJECT_NAME_NOT_FOUND;
    }

    // `information` receives the number of bytes the request returned. Buffer lengths are passed
    // as given and not derived from the pointers, which lets tests send lengths that the driver
    // has to refuse.
    static NTSTATUS control (PFILE_OBJECT file, ULONG code, const void* in, ULONG inLength, void* out = nullptr, ULONG outLength = 0,
                             ULONG_PTR* information = nullptr)
    {
        kernel::sim::ScopedProcess client (7);
        return kernel::sim::deviceControl (file, code, in, inLength, out, outLength, information, UserMode);
    }

    static NTSTATUS setState (PFILE_OBJECT file, uint32_t state) { return control (file, tlks::IOCTL_TLKS_SET_STATE, &state, 4); }

    static NTSTATUS write (PFILE_OBJECT file, const std::vector<uint8_t>& bytes)
    {
        return control (file, tlks::IOCTL_TLKS_WRITE_STREAM, bytes.data(), ULONG (bytes.size()));
    }

    // One decoded answer of a capture pin. `events` holds the payloads without their record
    // headers. If the request fails or returns less than a ReadHeader, `header` stays zeroed and
    // `events` empty, so look at `status` before drawing conclusions from an empty list.
    struct Read
    {
        NTSTATUS status;
        tlks::ReadHeader header;
        std::vector<std::vector<uint8_t>> events;
    };
    static Read read (PFILE_OBJECT file, ULONG size = 4096)
    {
        std::vector<uint8_t> out (size);
        ULONG_PTR got = 0;
        Read r {};
        r.status = control (file, tlks::IOCTL_TLKS_READ_STREAM, nullptr, 0, out.data(), size, &got);
        if (!NT_SUCCESS (r.status) || got < sizeof (tlks::ReadHeader))
        {
            return r;
        }
        std::memcpy (&r.header, out.data(), sizeof r.header);
        // The answer is a ReadHeader followed by `records` packed records, each a MidiRecordHeader
        // with `count` bytes behind it. The headers are copied out with memcpy because a payload
        // of odd length leaves the next header unaligned: after a one-byte clock tick it starts 17
        // bytes further on.
        size_t at = sizeof r.header;
        for (uint32_t i = 0; i < r.header.records; ++i)
        {
            tlks::MidiRecordHeader h;
            std::memcpy (&h, out.data() + at, sizeof h);
            at += sizeof h;
            r.events.emplace_back (out.begin() + long (at), out.begin() + long (at + h.count));
            at += h.count;
        }
        return r;
    }

    uint64_t loadMark = 0;
    uint64_t mark = 0;
    int irps = 0;
    PDRIVER_OBJECT driver = nullptr;
    FakeMidiChild* child = nullptr;
    bool started = false;
};

} // namespace

// Load and unload -------------------------------------------------------------------------------------

TEST_F (MidiDriverTest, LoadLogsVersionAndInstallsItsUnloadOverThePortLibrarys)
{
    EXPECT_TRUE (kernel::sim::hasDebugLine ("LOAD DriverEntry (MIDI) 2.9.96.2 built:"));
    // DriverEntry lets the port library fill in the driver object first and then puts its own
    // unload routine in place of the library's, keeping the old pointer in savedUnload(). A null
    // saved pointer here would mean the library's unload is never chained to.
    EXPECT_EQ (driver->DriverUnload, &MidiDriver::DriverUnload);
    EXPECT_NE (MidiDriver::savedUnload(), nullptr);
    EXPECT_EQ (driver->DriverExtension->AddDevice, &MidiDriver::AddDevice);
    EXPECT_NE (driver->MajorFunction[IRP_MJ_PNP], nullptr);
}

TEST (MidiDriverLoad, FailingAdapterInitialisationReturnsItsStatusAndLeavesUnloadAlone)
{
    // Uses bare driver structures instead of the fixture, since a failed DriverEntry leaves no
    // loaded driver for a TearDown to unload.
    DRIVER_EXTENSION extension {};
    DRIVER_OBJECT d {};
    d.DriverExtension = &extension;
    // The unary plus turns the captureless lambda into a plain function pointer, which can be
    // stored in DriverUnload and compared afterwards.
    auto sentinel = +[] (PDRIVER_OBJECT) {};
    d.DriverUnload = sentinel;
    portcls::sim::failNextInitializeAdapterDriver (STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ (MidiDriver::DriverEntry (&d, nullptr), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ (d.DriverUnload, sentinel);
    EXPECT_EQ (MidiDriver::savedUnload(), nullptr);
    EXPECT_EQ (extension.AddDevice, nullptr);
    // The driver's unload routine, which normally ends the core library, was never installed on
    // this path. The test ends the library itself, so that the next load starts from a clean
    // state.
    Core::term();
}

TEST_F (MidiDriverTest, UnloadLogsAndEndsTheCoreLibrary)
{
    kernel::sim::unloadDriver (driver);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("UNLOAD DriverUnload(MIDI) 2.9.96.2 built:"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::term();"));
    EXPECT_EQ (MidiDriver::savedUnload(), nullptr);
    // TearDown unloads `driver` once more, so the test has to hand it a loaded one. The second
    // load also shows that the driver can come back after a complete unload.
    ASSERT_EQ (kernel::sim::loadDriver ("TandemlinkMidiDriver", &MidiDriver::DriverEntry, &driver), STATUS_SUCCESS);
}

// Ports ---------------------------------------------------------------------------------------------

TEST_F (MidiDriverTest, LinkProductsGetOnePortOthersTwo)
{
    struct Case
    {
        uint16_t vendor, product;
        size_t ports;
    };
    // Vendor and product count together: products 8 and 12 get one port under VENDOR_ZANDORIX but
    // two under the other vendor, and products 2 and 18 get two in spite of the vendor.
    const Case cases[] = { { VENDOR_ZANDORIX, 4, 1 },  { VENDOR_ZANDORIX, 6, 1 },  { VENDOR_ZANDORIX, 8, 1 },  { VENDOR_ZANDORIX, 10, 1 },
                           { VENDOR_ZANDORIX, 12, 1 }, { VENDOR_ZANDORIX, 14, 1 }, { VENDOR_ZANDORIX, 16, 1 }, { VENDOR_ZANDORIX, 20, 1 },
                           { VENDOR_ZANDORIX, 22, 1 }, { VENDOR_ZANDORIX, 28, 1 }, { VENDOR_ZANDORIX, 2, 2 },  { VENDOR_ZANDORIX, 18, 2 },
                           { kOtherVendor, 8, 2 },     { kOtherVendor, 12, 2 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << std::hex << c.vendor << ":" << std::dec << c.product);
        // The log is searched as a whole, so lines left from the previous case would satisfy or
        // spoil the checks below.
        kernel::sim::clearDebugLines();
        start (c.vendor, c.product);
        auto audio = midiInterfaces();
        ASSERT_EQ (audio.size(), c.ports);
        // 26 is the length of the reference string "ZANDORIX_TANDEMLINK_MIDI_1". The size is
        // tested first because substr throws when the start position lies past the end.
        EXPECT_TRUE (audio[0].path.size() > 26 && audio[0].path.substr (audio[0].path.size() - 26) == "ZANDORIX_TANDEMLINK_MIDI_1");
        if (c.ports == 2)
        {
            EXPECT_EQ (audio[1].path.substr (audio[1].path.size() - 26), "ZANDORIX_TANDEMLINK_MIDI_2");
        }
        // Every port has an interface in each of its filter's three categories.
        EXPECT_EQ (kernel::sim::enabledDeviceInterfaces (KSCATEGORY_RENDER).size(), c.ports);
        EXPECT_EQ (kernel::sim::enabledDeviceInterfaces (KSCATEGORY_CAPTURE).size(), c.ports);
        EXPECT_TRUE (kernel::sim::hasDebugLine ("MIDI: check skip port #2 for vessik vid:" + std::to_string (c.vendor) +
                                                " pid:" + std::to_string (c.product)));
        // The "check" line above appears in every case, while this line has to appear exactly when
        // the second port is left out.
        EXPECT_EQ (kernel::sim::hasDebugLine ("MIDI: skip port #2 for zandorix tandemlink"), c.ports == 1);
        // The friendly names depend on the product number alone: product 12 gets them under both
        // vendors, with one port or with two.
        EXPECT_EQ (kernel::sim::hasDebugLine ("setFriendlyNames for brenvik"), c.product == 12);
        EXPECT_EQ (child->startRequests(), 1);
        removeChild();
        EXPECT_TRUE (midiInterfaces().empty());
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty());
    }
}

TEST_F (MidiDriverTest, SecondPortSendsOnCableOneWithSendCodeTwo)
{
    start (kOtherVendor, 8);
    PFILE_OBJECT first = nullptr, second = nullptr;
    ASSERT_EQ (openPin ("1", 0, &first), STATUS_SUCCESS);
    ASSERT_EQ (openPin ("2", 0, &second), STATUS_SUCCESS);
    ASSERT_EQ (setState (first, KSSTATE_RUN), STATUS_SUCCESS);
    ASSERT_EQ (setState (second, KSSTATE_RUN), STATUS_SUCCESS);
    // The two ports send different messages, so swapped or shared cables would show up in the data
    // and not just in the sizes.
    EXPECT_EQ (write (first, record ({ 0x90, 0x3C, 0x40 })), STATUS_SUCCESS);
    EXPECT_EQ (write (second, record ({ 0x80, 0x3C, 0x00 })), STATUS_SUCCESS);
    ASSERT_TRUE (waitFor ([&] { return child->taken (0).size() == 4 && child->taken (1).size() == 4; }));
    // A USB MIDI packet is four bytes, the first holding the cable number in its high half and the
    // kind of message in its low half. 0x09 is a note on for cable 0, and 0x18 is a note off for
    // cable 1.
    EXPECT_EQ (child->taken (0), (std::vector<uint8_t> { 0x09, 0x90, 0x3C, 0x40 }));
    EXPECT_EQ (child->taken (1), (std::vector<uint8_t> { 0x18, 0x80, 0x3C, 0x00 }));
    kernel::sim::closeFile (first);
    kernel::sim::closeFile (second);
}

// A client may open a port the moment it appears, while the device still starts: the stream it gets
// sends through the device's adapter on its port's cable.
TEST_F (MidiDriverTest, APinOpenedAsItsPortAppearsSendsOnItsPortsCable)
{
    // The hook refers to local variables of this test. Clearing it in a destructor also covers an
    // early return from a failed ASSERT, after which a later device start would otherwise call
    // into a dead stack frame.
    struct ClearHook
    {
        ~ClearHook() { portcls::sim::setSubdeviceRegisteredHook (nullptr); }
    } clearHook;
    std::vector<std::pair<std::string, PFILE_OBJECT>> opened;
    portcls::sim::setSubdeviceRegisteredHook (
        [&] (PDEVICE_OBJECT, const std::string& name)
        {
            // The subdevice name ends in the port number, "1" or "2", which is what openPin
            // matches. The open takes place inside the start request, before startDevice has
            // returned.
            const std::string port = name.substr (name.size() - 1);
            PFILE_OBJECT pin = nullptr;
            EXPECT_EQ (openPin (port, 0, &pin), STATUS_SUCCESS) << name;
            if (pin)
                opened.emplace_back (port, pin);
        });
    start (kOtherVendor, 8);
    portcls::sim::setSubdeviceRegisteredHook (nullptr);
    ASSERT_EQ (opened.size(), 2u);
    for (auto& [port, pin] : opened)
    {
        ASSERT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
        // The velocity tells the ports apart: 0x40 goes through port 1 and 0x41 through port 2. A
        // stream that had picked up its adapter or cable too early would send nothing, or send on
        // the wrong cable.
        EXPECT_EQ (write (pin, record ({ 0x90, 0x3C, uint8_t (port == "1" ? 0x40 : 0x41) })), STATUS_SUCCESS);
    }
    EXPECT_TRUE (waitFor ([&] { return child->taken (0).size() == 4 && child->taken (1).size() == 4; }));
    EXPECT_EQ (child->taken (0), (std::vector<uint8_t> { 0x09, 0x90, 0x3C, 0x40 }));
    EXPECT_EQ (child->taken (1), (std::vector<uint8_t> { 0x19, 0x90, 0x3C, 0x41 }));
    for (auto& [port, pin] : opened)
        kernel::sim::closeFile (pin);
}

TEST_F (MidiDriverTest, MissingPhysicalDeviceFailsTheStartWithItsLine)
{
    // The child is made by hand because its behaviour must be set before the start request.
    // `started` stays false after the failure, so the cleanup only deletes the child.
    child = new FakeMidiChild (VENDOR_ZANDORIX, 8);
    child->setAnswersTargetRelation (false);
    EXPECT_EQ (kernel::sim::startDevice (driver, child->device(), "USB\\VID_1935&PID_0008&MI_01\\1"), STATUS_INVALID_PARAMETER);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("...exit Error StartDevice - pPdo is NULL pFdo:"));
    // The start has to give up before it contacts the parent driver: no bind request means there
    // is nothing to undo on that side.
    EXPECT_EQ (child->bindRequests(), 0);
    EXPECT_TRUE (midiInterfaces().empty());
}

TEST_F (MidiDriverTest, RefusedBindStartsSilentPorts)
{
    child = new FakeMidiChild (VENDOR_ZANDORIX, 8);
    // The parent refuses the bind, yet the device start still succeeds. Clients then see ports
    // that accept opens, state changes and writes, but none of the data reaches the child.
    child->setDeviceState (FakeMidiChild::DeviceState::NotStarted);
    ASSERT_EQ (kernel::sim::startDevice (driver, child->device(), "USB\\VID_1935&PID_0008&MI_01\\1"), STATUS_SUCCESS);
    started = true;
    EXPECT_FALSE (child->bound());
    EXPECT_EQ (child->startRequests(), 0);
    // The record never got the device's ids: both ports are made.
    EXPECT_EQ (midiInterfaces().size(), 2u);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 0, &pin), STATUS_SUCCESS);
    EXPECT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
    EXPECT_EQ (write (pin, record ({ 0x90, 0x3C, 0x40 })), STATUS_SUCCESS);
    KeFlushQueuedDpcs();
    EXPECT_TRUE (child->taken (0).empty());
    kernel::sim::closeFile (pin);
}

// Every pool allocation of a start fails in turn: whatever was made goes again at removal.
TEST_F (MidiDriverTest, PoolFailureAtEachAllocationOfTheStartLeavesNothing)
{
    int allocations = 0;
    kernel::sim::setPoolFailure (
        [&] (POOL_TYPE, size_t, ULONG)
        {
            ++allocations;
            return false;
        });
    start (kOtherVendor, 8);
    kernel::sim::setPoolFailure (nullptr);
    removeChild();
    // Guards against an empty run. If the hook saw no allocations, the loop would not execute and
    // the test would pass without checking anything.
    ASSERT_GT (allocations, 5);
    ASSERT_TRUE (kernel::sim::poolLiveBlocks (mark).empty());
    for (int k = 0; k < allocations; ++k)
    {
        SCOPED_TRACE (k);
        NTSTATUS status;
        child = new FakeMidiChild (kOtherVendor, 8);
        {
            // The failure is confined to this block, so the removal below runs with a working
            // pool. `k` counts the allocations that pass before the one that fails: 0 hits the
            // first. The status is not asserted, because the test accepts a start that succeeds
            // without the block as well as one that fails.
            kernel::sim::ScopedPoolFailure fail (k, 1);
            status = kernel::sim::startDevice (driver, child->device(), "USB\\VID_2A1B&PID_0008&MI_01\\1");
        }
        // A start that failed after the driver's part (the power-up) leaves the device attached.
        started = NT_SUCCESS (status) || child->device()->AttachedDevice;
        removeChild();
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty()) << kernel::sim::reportPoolLeaks (mark).size() << " blocks left";
        // A fresh mark for each round, so that a leak is reported for the allocation that caused
        // it and not again in the rounds that follow.
        mark = kernel::sim::poolMark();
        EXPECT_EQ (kernel::sim::liveIrpCount(), irps);
        EXPECT_TRUE (midiInterfaces().empty());
    }
}

// Miniport --------------------------------------------------------------------------------------------

class MidiMiniportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mark = kernel::sim::poolMark();
        // create() and QueryInterface each hand out a reference, so TearDown releases both
        // `unknown` and `miniport`, although they stand for the same object.
        ASSERT_EQ (MidiMiniport::create (&unknown, CLSID_PortDMus, nullptr, NonPagedPool), STATUS_SUCCESS);
        ASSERT_EQ (unknown->QueryInterface (IID_IMiniportDMus, reinterpret_cast<PVOID*> (&miniport)), STATUS_SUCCESS);
        port = new portcls::DMusPort;
        allocator = new portcls::EventAllocator;
        clock = new portcls::MasterClock;
        PSERVICEGROUP group = nullptr;
        ASSERT_EQ (miniport->Init (nullptr, nullptr, port, &group), STATUS_SUCCESS);
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (port->registeredGroups(), 1u);
        // Init returned a reference to the group and the port holds its own registration, so the
        // test gives its reference back at once. Keeping it would leave blocks behind in the
        // TearDown check.
        group->Release();
    }
    void TearDown() override
    {
        // The streams go before the miniport, allocator and clock they were created with, and the
        // pool is checked last, when the test's references have been given back.
        for (PMXF s : streams)
            s->Release();
        miniport->Release();
        unknown->Release();
        port->Release();
        allocator->Release();
        clock->Release();
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty());
    }
    // A stream that is kept belongs to `streams` and is released in TearDown. A test that releases
    // one itself must also take it out of the vector, or it is released twice.
    NTSTATUS newStream (DMUS_STREAM_TYPE type, bool keep = true)
    {
        PMXF s = nullptr;
        NTSTATUS status = miniport->NewStream (&s, nullptr, NonPagedPool, 0, type, nullptr, nullptr, allocator, clock, nullptr);
        if (s && keep)
            streams.push_back (s);
        else if (s)
            s->Release();
        return status;
    }
    uint64_t mark = 0;
    PUNKNOWN unknown = nullptr;
    PMINIPORTDMUS miniport = nullptr;
    portcls::DMusPort* port = nullptr;
    portcls::EventAllocator* allocator = nullptr;
    portcls::MasterClock* clock = nullptr;
    std::vector<PMXF> streams;
};

TEST_F (MidiMiniportTest, SixteenStreamsOfEachKind)
{
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (newStream (DMUS_STREAM_MIDI_RENDER), STATUS_SUCCESS);
    // The seventeenth render stream is refused, while a capture stream still fits: the two kinds
    // are counted separately, with a limit of 16 for render streams.
    EXPECT_EQ (newStream (DMUS_STREAM_MIDI_RENDER), STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ (newStream (DMUS_STREAM_MIDI_CAPTURE), STATUS_SUCCESS);
    auto* m = static_cast<MidiMiniport*> (miniport);
    EXPECT_EQ (m->renderStreams(), 16);
    EXPECT_EQ (m->captureStreams(), 1);
    // A stream's end makes room for another.
    streams.front()->Release();
    streams.erase (streams.begin());
    EXPECT_EQ (m->renderStreams(), 15);
    EXPECT_EQ (newStream (DMUS_STREAM_MIDI_RENDER), STATUS_SUCCESS);
}

TEST_F (MidiMiniportTest, RefusesOtherStreamsAndMissingArguments)
{
    EXPECT_EQ (newStream (DMUS_STREAM_WAVE_SINK), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (newStream (DMUS_STREAM_MIDI_INVALID), STATUS_INVALID_PARAMETER);
    PMXF s = reinterpret_cast<PMXF> (uintptr_t (1));
    EXPECT_EQ (miniport->NewStream (&s, nullptr, NonPagedPool, 0, DMUS_STREAM_MIDI_RENDER, nullptr, nullptr, nullptr, clock, nullptr),
               STATUS_INVALID_PARAMETER);
    EXPECT_EQ (
        miniport->NewStream (nullptr, nullptr, NonPagedPool, 0, DMUS_STREAM_MIDI_RENDER, nullptr, nullptr, allocator, clock, nullptr),
        STATUS_INVALID_PARAMETER);
    EXPECT_EQ (miniport->DataRangeIntersection (0, nullptr, nullptr, 0, nullptr, nullptr), STATUS_INVALID_PARAMETER);
    // A stream hands out its service group and a zero pre-fetch.
    PSERVICEGROUP group = nullptr;
    // Starts at a non-zero value, so the check below proves that NewStream wrote the zero and did
    // not just leave the variable alone.
    ULONGLONG prefetch = 99;
    ASSERT_EQ (miniport->NewStream (&s, nullptr, NonPagedPool, 4, DMUS_STREAM_MIDI_CAPTURE, nullptr, &group, allocator, clock, &prefetch),
               STATUS_SUCCESS);
    EXPECT_NE (group, nullptr);
    EXPECT_EQ (prefetch, 0u);
    group->Release();
    s->Release();
}

TEST_F (MidiMiniportTest, AnswersItsInterfacesAsItself)
{
    const GUID known[] = { portcls::IID_IUnknown, IID_IMiniport, IID_IMiniportDMus, IID_IMidiMiniportLink };
    for (const GUID& iid : known)
    {
        PVOID object = nullptr;
        EXPECT_EQ (unknown->QueryInterface (iid, &object), STATUS_SUCCESS);
        ASSERT_NE (object, nullptr);
        // QueryInterface adds a reference on success. Without this Release the object would
        // outlive TearDown and its pool blocks would be reported.
        static_cast<portcls::IUnknown*> (object)->Release();
    }
    // A pointer that is neither null nor valid shows that a refused query clears the caller's
    // variable, so a caller that ignores the status cannot go on with a stale value.
    PVOID object = reinterpret_cast<PVOID> (uintptr_t (1));
    EXPECT_EQ (unknown->QueryInterface (IID_IMXF, &object), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (object, nullptr);
    PCPCFILTER_DESCRIPTOR d = nullptr;
    EXPECT_EQ (miniport->GetDescription (&d), STATUS_SUCCESS);
    EXPECT_EQ (d, &kMidiFilterDescriptor);
}

// The MIDI data range as a port hands it to clients: hand-made from the field table.
TEST (MidiFilterDescriptor, MatchesItsGoldenLayout)
{
    const PCFILTER_DESCRIPTOR& d = kMidiFilterDescriptor;
    EXPECT_EQ (d.Version, 0u);
    EXPECT_EQ (d.AutomationTable, nullptr);
    ASSERT_EQ (d.PinCount, 5u);
    EXPECT_EQ (d.NodeCount, 2u);
    ASSERT_EQ (d.ConnectionCount, 5u);
    ASSERT_EQ (d.CategoryCount, 3u);
    EXPECT_TRUE (d.Categories[0] == KSCATEGORY_AUDIO && d.Categories[1] == KSCATEGORY_RENDER && d.Categories[2] == KSCATEGORY_CAPTURE);
    // The arrays are indexed by pin number. Pins 2 and 3 allow no instances and have no
    // communication type: they are the bridge ends of the filter, which clients cannot open. Pins
    // 0 and 1 take data in and pin 4 gives it out.
    const ULONG instances[5] = { 16, 16, 0, 0, 16 };
    const KSPIN_DATAFLOW flow[5] = { KSPIN_DATAFLOW_IN, KSPIN_DATAFLOW_IN, KSPIN_DATAFLOW_OUT, KSPIN_DATAFLOW_IN, KSPIN_DATAFLOW_OUT };
    const ULONG ranges[5] = { 1, 1, 1, 1, 2 };
    const GUID* names[5] = { &KSAUDFNAME_MIDI, &KSAUDFNAME_DMUSIC_MPU_OUT, nullptr, nullptr, &KSAUDFNAME_DMUSIC_MPU_IN };
    for (int p = 0; p < 5; ++p)
    {
        SCOPED_TRACE (p);
        const PCPIN_DESCRIPTOR& pin = d.Pins[p];
        EXPECT_EQ (pin.MaxGlobalInstanceCount, instances[p]);
        EXPECT_EQ (pin.MaxFilterInstanceCount, instances[p]);
        EXPECT_EQ (pin.MinFilterInstanceCount, 0u);
        EXPECT_EQ (pin.KsPinDescriptor.DataFlow, flow[p]);
        EXPECT_EQ (pin.KsPinDescriptor.Communication, instances[p] ? KSPIN_COMMUNICATION_SINK : KSPIN_COMMUNICATION_NONE);
        EXPECT_EQ (pin.KsPinDescriptor.DataRangesCount, ranges[p]);
        EXPECT_TRUE (*pin.KsPinDescriptor.Category == KSCATEGORY_AUDIO);
        EXPECT_TRUE (names[p] ? pin.KsPinDescriptor.Name && *pin.KsPinDescriptor.Name == *names[p] : !pin.KsPinDescriptor.Name);
        EXPECT_EQ (pin.KsPinDescriptor.InterfacesCount + pin.KsPinDescriptor.MediumsCount, 0u);
    }
    // A bridge pin has a plain 64-byte data range. The music range of pin 0 carries 32 more bytes,
    // which gives the FormatSize of 96 checked below.
    EXPECT_EQ (d.Pins[2].KsPinDescriptor.DataRanges[0]->FormatSize, 64u);
    EXPECT_TRUE (d.Pins[4].KsPinDescriptor.DataRanges[1]->SubFormat == KSDATAFORMAT_SUBTYPE_DIRECTMUSIC);

    // FormatSize 96, flags, sample size, reserved; major MUSIC, sub MIDI, specifier NONE; technology
    // PORT, channels 0, notes 0, channel mask 0xFFFF, 4 bytes of padding.
    const uint8_t golden[96] = {
        0x60, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    //
        0x60, 0xD3, 0x25, 0xE7, 0xCC, 0x62, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00, //
        0x60, 0x27, 0x26, 0x1D, 0x57, 0xE9, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00, //
        0xD6, 0x17, 0x64, 0x0F, 0x18, 0xC3, 0xD0, 0x11, 0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96, //
        0x60, 0x2E, 0xC9, 0x86, 0xE8, 0x62, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00, //
        0,    0,    0,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0,    0,    0,    0,    0,    0,    //
    };
    const auto* midi = reinterpret_cast<const uint8_t*> (d.Pins[0].KsPinDescriptor.DataRanges[0]);
    // Compares 92 of the 96 bytes: the 64-byte common range, a 16-byte technology GUID and three
    // 4-byte fields. The last four bytes are padding, whose content is not part of the layout.
    EXPECT_EQ (std::memcmp (midi, golden, 92), 0);

    // The fields are from node, from pin, to node and to pin, where PCFILTER_NODE stands for the
    // filter itself. Pin 0 runs straight to pin 2, pin 1 reaches pin 2 through node 0, and pin 3
    // reaches pin 4 through node 1. On both nodes, pin 1 is the input and pin 0 the output.
    const PCCONNECTION_DESCRIPTOR expected[5] = {
        { PCFILTER_NODE, 0, PCFILTER_NODE, 2 },
        { PCFILTER_NODE, 1, 0, 1 },
        { 0, 0, PCFILTER_NODE, 2 },
        { PCFILTER_NODE, 3, 1, 1 },
        { 1, 0, PCFILTER_NODE, 4 },
    };
    EXPECT_EQ (std::memcmp (d.Connections, expected, sizeof expected), 0);
    for (ULONG n = 0; n < 2; ++n)
    {
        EXPECT_TRUE (*d.Nodes[n].Type == KSNODETYPE_SYNTHESIZER);
        EXPECT_EQ (d.Nodes[n].Name, nullptr);
        ASSERT_EQ (d.Nodes[n].AutomationTable->PropertyCount, 4u);
        EXPECT_EQ (d.Nodes[n].AutomationTable->Properties[2].Flags,
                   KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_BASICSUPPORT);
    }
}

// Pins --------------------------------------------------------------------------------------------

TEST_F (MidiDriverTest, OnlyRenderAndCapturePinsOpen)
{
    start (VENDOR_ZANDORIX, 8);
    // Pins 2 and 3 exist but are bridge pins, while 5 and 123 lie outside the descriptor's five
    // pins. Clients get the same status for both kinds of refusal.
    const std::pair<int, NTSTATUS> cases[] = { { 0, STATUS_SUCCESS },
                                               { 1, STATUS_SUCCESS },
                                               { 2, STATUS_INVALID_DEVICE_REQUEST },
                                               { 3, STATUS_INVALID_DEVICE_REQUEST },
                                               { 4, STATUS_SUCCESS },
                                               { 5, STATUS_INVALID_DEVICE_REQUEST },
                                               { 123, STATUS_INVALID_DEVICE_REQUEST } };
    for (auto [pin, status] : cases)
    {
        SCOPED_TRACE (pin);
        PFILE_OBJECT f = nullptr;
        EXPECT_EQ (openPin ("1", pin, &f), status);
        if (f)
            kernel::sim::closeFile (f);
    }
    // The port itself, without a pin, is not a file clients open.
    auto audio = midiInterfaces();
    std::string rest;
    PDEVICE_OBJECT device = kernel::sim::findInterfaceDevice (audio[0].path, &rest);
    EXPECT_EQ (rest, "\\ZANDORIX_TANDEMLINK_MIDI_1");
    PFILE_OBJECT f = nullptr;
    EXPECT_EQ (kernel::sim::createFile (device, rest, UserMode, &f), STATUS_INVALID_DEVICE_REQUEST);
    // Sixteen render pins share the miniport's render streams.
    std::vector<PFILE_OBJECT> pins;
    // Alternating between pins 0 and 1 opens eight of each. The next render pin is then refused
    // although neither pin has reached its own limit of 16, which shows that the miniport's limit
    // applies to both together.
    for (int i = 0; i < 16; ++i)
    {
        PFILE_OBJECT p = nullptr;
        ASSERT_EQ (openPin ("1", i % 2, &p), STATUS_SUCCESS);
        pins.push_back (p);
    }
    PFILE_OBJECT extra = nullptr;
    EXPECT_EQ (openPin ("1", 0, &extra), STATUS_INVALID_DEVICE_REQUEST);
    // Capture streams have their own count, so pin 4 still opens while the render side is full.
    EXPECT_EQ (openPin ("1", 4, &extra), STATUS_SUCCESS);
    pins.push_back (extra);
    for (PFILE_OBJECT p : pins)
        kernel::sim::closeFile (p);
    EXPECT_EQ (portcls::sim::livePinCount(), 0);
}

TEST_F (MidiDriverTest, RenderPinSendsRecordsAsUsbMidiPackets)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 0, &pin), STATUS_SUCCESS);
    uint32_t state = 99;
    ULONG_PTR got = 0;
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_GET_STATE, nullptr, 0, &state, 4, &got), STATUS_SUCCESS);
    EXPECT_EQ (state, uint32_t (KSSTATE_STOP));
    ASSERT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_GET_STATE, nullptr, 0, &state, 4, &got), STATUS_SUCCESS);
    EXPECT_EQ (state, uint32_t (KSSTATE_RUN));

    // A note on and off in two records, a clock tick, and a SysEx longer than one allocator buffer.
    std::vector<uint8_t> sysex (1000);
    sysex[0] = 0xF0;
    // Data bytes inside a SysEx must stay below 0x80, because a higher value would be read as a
    // status byte and end the message early.
    for (size_t i = 1; i < 999; ++i)
        sysex[i] = uint8_t (i & 0x7F);
    sysex[999] = 0xF7;
    // The second record has no status byte. The stream must carry the 0x90 over from the record
    // before it (running status), which is why the expected packet is 09 90 3C 00.
    ASSERT_EQ (write (pin, concat ({ record ({ 0x90, 0x3C, 0x40 }), record ({ 0x3C, 0x00 }) })), STATUS_SUCCESS);
    ASSERT_EQ (write (pin, record ({ 0xF8 })), STATUS_SUCCESS);
    ASSERT_EQ (write (pin, record (sysex)), STATUS_SUCCESS);
    std::vector<uint8_t> expected = { 0x09, 0x90, 0x3C, 0x40, 0x09, 0x90, 0x3C, 0x00, 0x0F, 0xF8, 0x00, 0x00 };
    // SysEx: F0 and two bytes, then threes; 999 bytes before F7 = 1 + 998, so the last packet holds
    // the final two data bytes (998 = 2 + 332 * 3) ... closed by F7 on its own (CIN 5).
    expected.insert (expected.end(), { 0x04, 0xF0, 0x01, 0x02 });
    size_t i = 3;
    // Covers bytes 3 to 998 in 332 packets. With the three short messages, the F0 packet and the
    // F7 packet that makes 337 packets, or 1348 bytes.
    for (; i + 3 <= 999; i += 3)
        expected.insert (expected.end(), { 0x04, sysex[i], sysex[i + 1], sysex[i + 2] });
    ASSERT_EQ (999 - i, 0u);
    expected.insert (expected.end(), { 0x05, 0xF7, 0x00, 0x00 });
    // Waits for at least the expected size, so surplus packets do not cause a timeout but show up
    // in the comparison that follows.
    ASSERT_TRUE (waitFor ([&] { return child->taken (0).size() >= expected.size(); }));
    EXPECT_EQ (child->taken (0), expected);
    kernel::sim::closeFile (pin);
}

TEST_F (MidiDriverTest, RenderPinChecksEveryLengthAndSendsNothingOfABadWrite)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 0, &pin), STATUS_SUCCESS);
    ASSERT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
    const std::vector<uint8_t> good = record ({ 0x90, 0x3C, 0x40 });
    std::vector<uint8_t> pastEnd = record ({ 0x90, 0x3C, 0x40 });
    // The count sits at offset 12, after the 8-byte time and the 4-byte group. Patching its low
    // byte makes the header promise one byte more than the buffer holds.
    pastEnd[12] = 4; // count 4, three bytes follow
    std::vector<uint8_t> huge (tlks::kMaxWriteBytes + 16, 0);
    {
        // The header agrees with the buffer, so nothing but the total size, 16 bytes above the
        // limit, gives a reason to refuse this write.
        tlks::MidiRecordHeader h { 0, 1, uint32_t (huge.size() - 16) };
        std::memcpy (huge.data(), &h, sizeof h);
    }
    // Several cases put a good record in front of the bad one. If events were sent while the
    // records are still being checked, that first note would reach the child and the empty check
    // further down would fail.
    const std::vector<uint8_t> cases[] = {
        std::vector<uint8_t> (good.begin(), good.begin() + 10), // short record
        concat ({ good, std::vector<uint8_t> (good.begin(), good.begin() + 15) }),
        concat ({ good, pastEnd }),
        concat ({ good, record ({}) }),                      // empty record
        concat ({ good, record ({ 0x90, 1, 2 }, 0x10000) }), // group past 16 bits
        huge,
        {},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size());
        EXPECT_EQ (write (pin, c), STATUS_INVALID_PARAMETER);
    }
    // The states run from KSSTATE_STOP (0) to KSSTATE_RUN (3), so 4 is the first value out of
    // range and 0xFFFFFFFF would slip through a signed comparison.
    for (uint32_t bad : { 4u, 0xFFFFFFFFu })
        EXPECT_EQ (setState (pin, bad), STATUS_INVALID_PARAMETER);
    // The value 3 would be valid as a state, so the refusal can come only from the length of two
    // bytes.
    uint16_t shortState = 3;
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_SET_STATE, &shortState, 2), STATUS_INVALID_PARAMETER);
    uint32_t state = 0;
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_GET_STATE, nullptr, 0, &state, 8), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_READ_STREAM, nullptr, 0, &state, 4), STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ (control (pin, 0x12345678, nullptr, 0), STATUS_INVALID_DEVICE_REQUEST);
    KeFlushQueuedDpcs();
    EXPECT_TRUE (child->taken (0).empty());
    // The pin still works after all of that.
    EXPECT_EQ (write (pin, good), STATUS_SUCCESS);
    EXPECT_TRUE (waitFor ([&] { return child->taken (0).size() == 4; }));
    kernel::sim::closeFile (pin);
}

TEST_F (MidiDriverTest, FailedAllocationOfAWriteGivesEveryEventBack)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 0, &pin), STATUS_SUCCESS);
    ASSERT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
    // Marked after the pin is open and running, so that the check below sees just what the failed
    // write left behind.
    const uint64_t before = kernel::sim::poolMark();
    std::vector<uint8_t> sysex (600, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    {
        kernel::sim::ScopedPoolFailure fail (3, 1); // the third buffer of the SysEx
        EXPECT_EQ (write (pin, concat ({ record ({ 0x90, 1, 2 }), record (sysex) })), STATUS_INSUFFICIENT_RESOURCES);
    }
    EXPECT_TRUE (kernel::sim::poolLiveBlocks (before).empty());
    KeFlushQueuedDpcs();
    // The note in the first record had its event before the failure, yet it must not be sent
    // either: a write is accepted whole or not at all.
    EXPECT_TRUE (child->taken (0).empty());
    kernel::sim::closeFile (pin);
}

TEST_F (MidiDriverTest, CapturePinQueuesEventsAndSetsItsEvent)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT a = nullptr, b = nullptr;
    ASSERT_EQ (openPin ("1", 4, &a), STATUS_SUCCESS);
    ASSERT_EQ (openPin ("1", 4, &b), STATUS_SUCCESS);
    // A notification event stays signalled until it is reset, so polling its state later cannot
    // miss the moment at which the pin set it.
    HANDLE event = kernel::sim::createProcessEvent (7, NotificationEvent, [] {});
    ASSERT_NE (event, nullptr);
    uint64_t handle = uint64_t (reinterpret_cast<uintptr_t> (event));
    EXPECT_EQ (control (a, tlks::IOCTL_TLKS_ENABLE_EVENT, &handle, 8), STATUS_SUCCESS);
    uint64_t bogus = 0x7777;
    // Pin b is left without an event after the bad handle, and its reads below must still return
    // the data: the event is an addition to the queue, not a condition for it.
    EXPECT_NE (control (b, tlks::IOCTL_TLKS_ENABLE_EVENT, &bogus, 8), STATUS_SUCCESS);
    ASSERT_EQ (setState (a, KSSTATE_RUN), STATUS_SUCCESS);
    ASSERT_EQ (setState (b, KSSTATE_RUN), STATUS_SUCCESS);

    child->sendPackets ({ 0x09, 0x90, 0x3C, 0x40, 0x0B, 0xB0, 0x07, 0x64, 0x0F, 0xF8, 0, 0 });
    PVOID object = nullptr;
    ASSERT_EQ (ObReferenceObjectByHandle (event, 0, *ExEventObjectType, KernelMode, &object, nullptr), STATUS_SUCCESS);
    EXPECT_TRUE (waitFor ([&] { return KeReadStateEvent (static_cast<PKEVENT> (object)) != 0; }));
    ObDereferenceObject (object);
    // Both pins must return the full set of three events. Incoming data is copied to each running
    // capture stream, and reading one pin takes nothing from the other.
    for (PFILE_OBJECT f : { a, b })
    {
        Read r;
        ASSERT_TRUE (waitFor (
            [&]
            {
                r = read (f);
                return r.events.size() >= 3 || !NT_SUCCESS (r.status);
            }));
        ASSERT_EQ (r.status, STATUS_SUCCESS);
        ASSERT_EQ (r.events.size(), 3u);
        EXPECT_EQ (r.events[0], (std::vector<uint8_t> { 0x90, 0x3C, 0x40 }));
        EXPECT_EQ (r.events[1], (std::vector<uint8_t> { 0xB0, 0x07, 0x64 }));
        EXPECT_EQ (r.events[2], (std::vector<uint8_t> { 0xF8 }));
        EXPECT_EQ (r.header.dropped, 0u);
    }
    // A read buffer too small for its header is refused; one without room for a record reads none.
    uint32_t tiny = 0;
    EXPECT_EQ (control (a, tlks::IOCTL_TLKS_READ_STREAM, nullptr, 0, &tiny, 4), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (write (a, record ({ 0x90, 1, 2 })), STATUS_INVALID_DEVICE_REQUEST);
    kernel::sim::closeFile (a);
    kernel::sim::closeFile (b);
    kernel::sim::closeProcessHandles (7);
}

TEST_F (MidiDriverTest, FullCaptureQueueCountsWhatItDrops)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 4, &pin), STATUS_SUCCESS);
    ASSERT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
    // Clock ticks in batches the capture ring holds: 4100 in all, four past the queue.
    for (int batch = 0; batch < 41; ++batch)
    {
        std::vector<uint8_t> packets;
        for (int i = 0; i < 100; ++i)
            packets.insert (packets.end(), { 0x0F, 0xF8, 0, 0 });
        child->sendPackets (packets);
        // Each batch has to leave the capture ring before the next arrives. Without the flush, the
        // ring could overflow first and the loss would not be the pin queue's, which is the one
        // being counted.
        KeFlushQueuedDpcs();
    }
    ASSERT_TRUE (waitFor ([&] { return true; }));
    size_t total = 0;
    uint32_t dropped = 0;
    for (;;)
    {
        // A one-byte tick takes 17 bytes in the answer, so 60000 bytes hold about 3500 events and
        // emptying the queue takes more than one read.
        Read r = read (pin, 60000);
        ASSERT_EQ (r.status, STATUS_SUCCESS);
        // Added before the test for an empty answer, so a count delivered with the last read is
        // not lost. The sum comes out right only if a read reports the drops since the previous
        // one and not a running total.
        dropped += r.header.dropped;
        if (r.events.empty())
            break;
        total += r.events.size();
    }
    EXPECT_EQ (total, tlks::kMaxQueuedEvents);
    EXPECT_EQ (dropped, 4100u - tlks::kMaxQueuedEvents);
    kernel::sim::closeFile (pin);
}

// A client keeps asking its pin while the instrument goes: every request ends with an answer, none
// touches the adapter's state after the removal freed it.
TEST_F (MidiDriverTest, PinRequestsRacingTheRemovalEndCleanly)
{
    for (int round = 0; round < 30 && !HasFailure(); ++round)
    {
        SCOPED_TRACE (round);
        start (VENDOR_ZANDORIX, 8);
        PFILE_OBJECT pins[2] = {};
        ASSERT_EQ (openPin ("1", 0, &pins[0]), STATUS_SUCCESS);
        ASSERT_EQ (openPin ("1", 4, &pins[1]), STATUS_SUCCESS);
        std::atomic<int> asked { 0 };
        std::vector<std::thread> clients;
        // Each thread writes only its own element, and the main thread reads them after the joins,
        // so no lock is needed.
        std::vector<NTSTATUS> last (2, STATUS_SUCCESS);
        for (int i = 0; i < 2; ++i)
            clients.emplace_back (
                [&, i]
                {
                    uint32_t state = 0;
                    // A client stops at its first failed request. The upper limit keeps the thread
                    // from running forever if the removal never makes a request fail; in that case
                    // the status check below reports it.
                    for (int n = 0; n < 200000 && last[size_t (i)] == STATUS_SUCCESS; ++n)
                    {
                        last[size_t (i)] = control (pins[i], tlks::IOCTL_TLKS_GET_STATE, nullptr, 0, &state, sizeof state);
                        ++asked;
                    }
                });
        // Makes sure that requests are really under way when the removal begins; otherwise the
        // threads might start too late to race with it.
        while (asked < 50)
            std::this_thread::yield();
        kernel::sim::surpriseRemoveDevice (child->device());
        started = false;
        for (auto& t : clients)
            t.join();
        // Which status a client sees depends on where the removal caught its request, so both are
        // accepted. STATUS_SUCCESS would mean that the pin outlived its device.
        for (NTSTATUS s : last)
            EXPECT_TRUE (s == STATUS_DEVICE_REMOVED || s == STATUS_INVALID_DEVICE_REQUEST) << std::hex << s;
        for (PFILE_OBJECT p : pins)
            kernel::sim::closeFile (p);
        removeChild();
    }
}

TEST_F (MidiDriverTest, RemovalWithOpenPinsEndsTheirStreamsAndThePinsFail)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT render = nullptr, capture = nullptr;
    ASSERT_EQ (openPin ("1", 0, &render), STATUS_SUCCESS);
    ASSERT_EQ (openPin ("1", 4, &capture), STATUS_SUCCESS);
    ASSERT_EQ (setState (render, KSSTATE_RUN), STATUS_SUCCESS);
    child->setRoom (0, 0); // output stays queued in the stream
    EXPECT_EQ (write (render, record ({ 0x90, 0x3C, 0x40 })), STATUS_SUCCESS);
    kernel::sim::surpriseRemoveDevice (child->device());
    started = false;
    // The pins are gone although the client still holds both file objects. Later requests on those
    // files have to fail by themselves, and the closes below must work without a device behind
    // them.
    EXPECT_EQ (portcls::sim::livePinCount(), 0);
    EXPECT_TRUE (midiInterfaces().empty());
    EXPECT_NE (write (render, record ({ 0x90, 0x3C, 0x40 })), STATUS_SUCCESS);
    EXPECT_NE (read (capture).status, STATUS_SUCCESS);
    kernel::sim::closeFile (render);
    kernel::sim::closeFile (capture);
}

// A render pin holds at most kMaxQueuedRenderBytes; a write past that is refused whole. Its queue
// is readable, a drain waits for it to empty (or says what is left), and a close with events still
// queued logs what it dropped.
TEST_F (MidiDriverTest, RenderPinQueueIsCappedReadableAndDrains)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 0, &pin), STATUS_SUCCESS);
    ASSERT_EQ (setState (pin, KSSTATE_RUN), STATUS_SUCCESS);
    auto queued = [&]
    {
        // Starts at a value that cannot be a queue length, so a request that succeeds without
        // writing its answer is noticed.
        uint32_t bytes = 0xFFFFFFFF;
        ULONG_PTR got = 0;
        EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_GET_QUEUED, nullptr, 0, &bytes, 4, &got), STATUS_SUCCESS);
        EXPECT_EQ (got, 4u);
        return bytes;
    };
    auto drain = [&] (uint32_t ms, uint32_t& left) { return control (pin, tlks::IOCTL_TLKS_DRAIN, &ms, 4, &left, 4); };
    auto sysex = [] (size_t n)
    {
        std::vector<uint8_t> m (n, 0x11);
        m.front() = 0xF0;
        m.back() = 0xF7;
        return m;
    };

    child->setRoom (0, 0); // the USB driver takes nothing for now
    constexpr uint32_t cap = tlks::kMaxQueuedRenderBytes;
    // One byte over the cap is refused even with an empty queue, as STATUS_DEVICE_BUSY and not as
    // a bad parameter, because the record itself is well formed.
    EXPECT_EQ (write (pin, record (sysex (cap + 1))), STATUS_DEVICE_BUSY);
    EXPECT_EQ (queued(), 0u);
    // The payloads add up to exactly the cap: (16384 - 3) + 3 = 16384. The record headers do not
    // count towards it.
    EXPECT_EQ (write (pin, concat ({ record (sysex (cap - 3)), record ({ 0x90, 0x3C, 0x40 }) })), STATUS_SUCCESS);
    EXPECT_EQ (queued(), cap);
    EXPECT_EQ (write (pin, record ({ 0xF8 })), STATUS_DEVICE_BUSY);
    EXPECT_EQ (queued(), cap);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("PortCls: write of 1 bytes to pin 0 refused: 16384 of 16384 bytes queued"));

    uint32_t left = 0;
    // A drain that runs out of time still returns STATUS_SUCCESS. The caller has to read the
    // number of bytes left to know whether the queue is empty.
    EXPECT_EQ (drain (20, left), STATUS_SUCCESS);
    EXPECT_EQ (left, cap);
    std::atomic<uint32_t> drained { 0xFFFFFFFF };
    // The drain blocks its caller, so it runs in a thread of its own while this one opens up room.
    // The initial 0xFFFFFFFF remains if the drain fails, which the check for 0 then catches.
    std::thread drainer (
        [&]
        {
            uint32_t rest = 0xFFFFFFFF;
            if (drain (10000, rest) == STATUS_SUCCESS)
                drained = rest;
        });
    child->setRoom (0, 1 << 20); // the retry timer sends the rest
    drainer.join();
    EXPECT_EQ (drained.load(), 0u);
    EXPECT_EQ (queued(), 0u);
    // A SysEx of cap - 3 = 3 * 5460 + 1 bytes: 5460 packets and one for the F7, then the note.
    EXPECT_EQ (child->taken (0).size(), 4u * 5462);

    uint32_t time = 5;
    // The drain needs an output buffer for the bytes left, and the queue length needs four bytes
    // of output. Both requests are refused on their lengths before anything else is done.
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_DRAIN, &time, 4, nullptr, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_GET_QUEUED, nullptr, 0, &time, 2), STATUS_INVALID_PARAMETER);

    child->setRoom (0, 0);
    // Two records give two queued events. The log line below counts events and not bytes, so it
    // says 2 and not 6.
    ASSERT_EQ (write (pin, concat ({ record ({ 0x90, 0x3C, 0x40 }), record ({ 0x80, 0x3C, 0x00 }) })), STATUS_SUCCESS);
    kernel::sim::closeFile (pin);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("StreamDPCData::term() - dropped 2 queued events"));
}

TEST_F (MidiDriverTest, CapturePinHasNoRenderQueue)
{
    start (VENDOR_ZANDORIX, 8);
    PFILE_OBJECT pin = nullptr;
    ASSERT_EQ (openPin ("1", 4, &pin), STATUS_SUCCESS);
    uint32_t value = 5;
    // The buffer lengths are valid in both requests, so the refusals come from the kind of pin.
    // The two codes differ: asking for the queue length gives STATUS_INVALID_PARAMETER, while a
    // drain gives STATUS_INVALID_DEVICE_REQUEST.
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_GET_QUEUED, nullptr, 0, &value, 4), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (control (pin, tlks::IOCTL_TLKS_DRAIN, &value, 4, &value, 4), STATUS_INVALID_DEVICE_REQUEST);
    kernel::sim::closeFile (pin);
}
