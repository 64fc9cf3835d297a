// The dispatch record on the rig against the simulated instruments: every command's answer, the
// settings it stores and the notifications it sends, the client-file commands, format and map
// changes on a stopped device and the device-control codes of the format and the controls.
#include "DescriptorBuilder.h"
#include "MixerIfDeviceModel.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DeviceControlsLayout.h"
#include "usbdriver/DeviceGroups.h"
#include "usbdriver/DispatchRequests.h"

#include "kernel/Simulation.h"
#include "sim_usb/Instrument.h"
#include "sim_usb/KvbBulkInstrument.h"
#include "usb/UsbBus.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

namespace sim = kernel::sim;

namespace
{
// Process id that the fixture's clients run under. Files are opened, used and closed inside a
// ScopedProcess of this id, and TearDown releases handles and user mappings for this id alone, so
// a test that opens files under another id has to clean up after itself.
constexpr uint32_t kClient = 6160;
const std::string kParameters = "Parameters";

// Fixture for the tests below. SetUp loads the driver, plug attaches a simulated instrument and
// opens two files on it, and dispatch sends one record through the control file. A test then
// compares the answer with the device object, the simulated instrument, the registry, the
// notification bits or the debug lines. Tests that need a special USB model attach it themselves
// and fill port, kd, d and controlFile by hand.
class Dispatch : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    // Place on the simulated bus, as returned by attach. instrument() looks the model up by it, so
    // it has to be set before that is called.
    int port = 0;
    // Not owned by the fixture. A test that plugs several instruments in turn gets a new kd and d
    // from each plug and must not keep the earlier ones across a detach.
    QVKernelDevice* kd = nullptr;
    QVDevice* d = nullptr;
    // Opened without a name suffix and used to read the notification code. Null means not open,
    // which TearDown relies on to decide what it still has to close.
    PFILE_OBJECT driverFile = nullptr;
    // The file dispatch uses when it is given no other. Tests that attach their own model open
    // just this one, so notifications() has no file to read through there.
    PFILE_OBJECT controlFile = nullptr;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    // The order matters: files are closed first, inside the client's process, then leftover
    // handles and mappings of that process are dropped, and the driver is unloaded last, when no
    // file should hold the device any more.
    void TearDown() override
    {
        {
            sim::ScopedProcess p (kClient);
            if (driverFile)
                rig.close (driverFile);
            if (controlFile)
                rig.close (controlFile);
        }
        sim::closeProcessHandles (kClient);
        sim::dropUserMappings (kClient);
        // Mappings taken from the simulation carry a file descriptor, which the taker has to
        // close; otherwise descriptors would add up over the tests of one run.
        for (auto& m : sim::takeNewUserMappings (kClient))
            close (m.fd);
        sim::takeRemovedUserMappings (kClient);
        EXPECT_EQ (rig.unload(), 0u);
    }
    // Attaches an instrument and brings the fixture to a known start. It returns void because the
    // fatal ASSERT macros of gtest return from the function they stand in and do not compile in
    // one that returns a value.
    void plug (const std::string& instrument)
    {
        port = rig.attach (instrument);
        ASSERT_GE (port, 0);
        kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
        ASSERT_NE (d, nullptr);
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
        // Reads away what attaching and opening have signalled, and the next line drops the debug
        // lines, so that a test sees just the effects of its own requests.
        notifications();
        sim::clearDebugLines();
    }
    // The cast is unchecked: it holds for an instrument attached through plug. Tests that attach a
    // MixerIfDeviceModel or a StatusPipeDevice keep their own pointer to the model and use that
    // instead.
    TlSim::Usb::Instrument& instrument() { return static_cast<TlSim::Usb::Instrument&> (*rig.bus().model (port)); }
    // Sends a device-control request as the client process. ScopedProcess covers just this call,
    // so the test's own code runs outside that process. Input is optional, since several codes
    // below use the output buffer alone, even to pass data to the driver.
    NTSTATUS control (PFILE_OBJECT file, ULONG code, void* out, ULONG outLength, ULONG_PTR* information, const void* in = nullptr,
                      ULONG inLength = 0)
    {
        sim::ScopedProcess p (kClient);
        return rig.deviceControl (file, code, in, inLength, out, outLength, information);
    }
    // One dispatch request on the control file; the record comes back only on success.
    NTSTATUS dispatch (DispatchRecord& r, ULONG code = QVIOCTL_DISPATCH, PFILE_OBJECT file = nullptr)
    {
        // A preset that is neither 0 nor the block size expected below, so a request that leaves
        // the length untouched fails the check.
        ULONG_PTR information = 99;
        // The request is sent from a copy because r itself is the output buffer; input and output
        // must not share memory here.
        const DispatchRecord in = r;
        const NTSTATUS s = control (file ? file : controlFile, code, &r, sizeof r, &information, &in, sizeof in);
        // A successful request reports a whole block, a refused one reports 0 bytes. As this is
        // checked here, the tests need to look at the status alone.
        EXPECT_EQ (information, NT_SUCCESS (s) ? kDispatchBlockSize : 0u) << r.command();
        return s;
    }
    // Builds a record with the command in the first four bytes and the words after it: word 0 at
    // offset 4, word 1 at 8, word 4 at 20. The rest is zero, which some tests rely on, for example
    // as the terminator of a name or as a token of 0.
    DispatchRecord request (uint32_t command, std::vector<uint32_t> words = {})
    {
        DispatchRecord r {};
        r.setCommand (command);
        for (size_t i = 0; i < words.size(); ++i)
            r.setU32 (4 + 4 * i, words[i]);
        return r;
    }
    // Returns the pending notification bits, the first of the two words read. The tests count on a
    // read consuming the bits: where the same setting is sent twice, the second read must not show
    // the change of the first. Callers mask the bit they test, since others may be set as well.
    uint32_t notifications()
    {
        uint32_t record[2] = {};
        ULONG_PTR information = 0;
        EXPECT_EQ (control (driverFile, QVIOCTL_GET_NOTIFICATION_CODE, record, 8, &information), STATUS_SUCCESS);
        return record[0];
    }
    uint32_t parameter (const std::string& name)
    {
        // The result of getDword is not looked at; the preset shows up in the comparison when the
        // value was not filled in, where a 0 could pass for a stored setting.
        uint32_t v = 0xDEADBEEF;
        rig.getDword (kParameters, name, &v);
        return v;
    }
    // The current format as a client sees it. The record and the structure order their fields
    // differently: the record has rate, input channels, input width, output channels, output width
    // at 4, 8, 12, 16 and 20, while StreamFormat takes both channel counts before the widths. Its
    // fourth member is not in the record and is set to 0, so it must not be compared.
    StreamFormat currentFormat()
    {
        DispatchRecord r = request (EPT_GetCurrentConfig);
        EXPECT_EQ (dispatch (r), STATUS_SUCCESS);
        return StreamFormat { r.u32 (4), r.u32 (8), r.u32 (16), 0, r.u32 (12), r.u32 (20) };
    }
};
} // namespace

// Commands with plain answers ------------------------------------------------------------------------

TEST_F (Dispatch, RefusedCommandsAndIndexes)
{
    plug ("korrim");
    // The table below uses formatCount() - 1 as the last valid index; with a count of 0 that would
    // wrap to 0xFFFFFFFF.
    ASSERT_GT (d->formatCount(), 0u);
    struct Case
    {
        uint32_t command;
        std::vector<uint32_t> words;
        NTSTATUS status;
    };
    // The format index is tried on both sides of its limit: the count itself is refused, the count
    // less one is accepted. Commands 27 to 30 are refused through this device-control code;
    // StreamingCommandsNeedAClientFile sends the same numbers through the streaming one.
    const Case cases[] = {
        { EPT_GetFormat, { 64 }, STATUS_INVALID_PARAMETER },
        { EPT_GetFormat, { d->formatCount() }, STATUS_INVALID_PARAMETER },
        { EPT_GetFormat, { 0xFFFFFFFFu }, STATUS_INVALID_PARAMETER },
        { EPT_GetFormat, { d->formatCount() - 1 }, STATUS_SUCCESS },
        { EPT_GetFeatureByte, { 3 }, STATUS_INVALID_PARAMETER },
        { EPT_GetFeatureByte, { 2 }, STATUS_SUCCESS },
        { 27, {}, STATUS_INVALID_PARAMETER },
        { 28, {}, STATUS_INVALID_PARAMETER },
        { 29, {}, STATUS_INVALID_PARAMETER },
        { 30, {}, STATUS_INVALID_PARAMETER },
        { 57, {}, STATUS_INVALID_PARAMETER },
        { 4710, {}, STATUS_INVALID_PARAMETER },
        { EPT_Nop, {}, STATUS_SUCCESS },
        { EPT_Nop4711, { 1, 2, 3 }, STATUS_SUCCESS },
        { EPT_Reserved32, { 7 }, STATUS_SUCCESS },
        { EPT_ReadStatusPipe, {}, STATUS_INVALID_DEVICE_STATE }, // no status interface on this instrument
    };
    for (const Case& c : cases)
    {
        DispatchRecord r = request (c.command, c.words);
        EXPECT_EQ (dispatch (r), c.status) << c.command;
    }
    // A full table still ends at 64 entries.
    d->clearFormats();
    // The two channel counts make the entries differ, so none repeats another: i = 0 gives 1 and
    // 1, i = 10 gives 3 and 2, i = 63 gives 8 and 8.
    for (uint32_t i = 0; i < QVDevice::kMaxFormats; ++i)
        ASSERT_TRUE (d->addFormat (44100, i % 8 + 1, 16, i / 8 + 1, 16, 1000000, 1000000));
    DispatchRecord r = request (EPT_GetFormatCount);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    // The count is taken from the device's answer, so the last index tested is the one a client
    // would work out for itself.
    const uint32_t count = r.u32 (4);
    r = request (EPT_GetFormat, { 64 });
    EXPECT_EQ (dispatch (r), STATUS_INVALID_PARAMETER);
    r = request (EPT_GetFormat, { count - 1 });
    EXPECT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 44100u);
}

TEST_F (Dispatch, QueriesAnswerFromTheDevice)
{
    plug ("korrim");
    const auto descriptor = instrument().deviceDescriptor();
    ASSERT_GE (descriptor.size(), 18u);

    DispatchRecord r = request (EPT_GetDeviceDescriptor);
    // Marks the record from byte 20 to its last byte, 259, so that a write past the end of the
    // answer becomes visible.
    std::memset (r.bytes + 20, 0xA5, 240);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    // The answer leaves out the first two bytes of the 18-byte descriptor, its length and type.
    // The other 16 land at offsets 4 to 19, which makes byte 20 the first one that has to keep its
    // mark.
    EXPECT_EQ (0, std::memcmp (r.bytes + 4, descriptor.data() + 2, 16));
    EXPECT_EQ (r.bytes[20], 0xA5) << "the rest of the record stays as sent";

    r = request (EPT_GetDriverVersion);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0x02096002u);

    r = request (EPT_GetProductString);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_STREQ (reinterpret_cast<const char*> (r.bytes + 4), "Zandorix Korrim");

    r = request (EPT_GetDeviceUid);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u64 (4), instrument().uid());

    r = request (EPT_GetCurrentConfig);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    const StreamFormat& f = d->streamFormat();
    EXPECT_EQ (r.u32 (4), f.rate);
    EXPECT_EQ (r.u32 (8), f.inChannels);
    EXPECT_EQ (r.u32 (12), f.inRes);
    EXPECT_EQ (r.u32 (16), f.outChannels);
    EXPECT_EQ (r.u32 (20), f.outRes);

    // Clock status: the stream rate without a digital lock, the lock rate with one.
    r = request (EPT_GetClockStatus);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 1u);
    EXPECT_EQ (r.u32 (8), f.rate);
    // Sets the locked rate directly in the device's options, which stands for a digital signal
    // being present; no signal is simulated on the bus.
    d->deviceOptions().digitalRate = 96000;
    r = request (EPT_GetClockStatus);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 2u);
    EXPECT_EQ (r.u32 (8), 96000u);
    d->deviceOptions().digitalRate = 0;

    // The word is sent as 77, so a command that succeeds without writing its answer fails the
    // check for 0 or 1.
    for (uint32_t c : { uint32_t (EPT_GetSystemAudioDevice), uint32_t (EPT_HasInterruptAudio), uint32_t (EPT_HasStreamingMode) })
    {
        r = request (c, { 77 });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_LE (r.u32 (4), 1u) << c;
    }
    r = request (EPT_SetStreamingMode, { 1 });
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u) << "an instrument without the choice keeps none";
}

// Settings commands ----------------------------------------------------------------------------------

TEST_F (Dispatch, PerformanceDataIsClampedSavedAndNotified)
{
    plug ("korrim");
    struct Case
    {
        uint32_t length, count;
        uint32_t wantLength, wantCount;
        bool notified;
    };
    // The rows run in order on one device, each starting from the values the row before left. A
    // value out of range is not moved to the nearest limit but dropped: 6 and 1 after 2 and 4
    // leave 2 and 4. A notification is expected just when the effective values change, so sending
    // 2 and 4 a second time gives none.
    const Case cases[] = {
        { 0, 9, 3, 3, false }, // both out of range: kept, still saved
        { 2, 4, 2, 4, true },  { 2, 4, 2, 4, false }, { 6, 1, 2, 4, false }, { 5, 2, 5, 2, true },
    };
    for (const Case& c : cases)
    {
        // Puts a wrong value into the registry before the request. Finding the effective length
        // there afterwards proves that the command saves even when nothing has changed.
        rig.setDword (kParameters, "PerformanceMode_USB_LEN", 99);
        DispatchRecord r = request (EPT_SetPerformanceData, { c.length, c.count });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.wantLength) << c.length << "/" << c.count;
        EXPECT_EQ (r.u32 (8), c.wantCount) << c.length << "/" << c.count;
        EXPECT_EQ (notifications() & kNotifySettingsChanged, c.notified ? kNotifySettingsChanged : 0u) << c.length << "/" << c.count;
        EXPECT_EQ (parameter ("PerformanceMode_USB_LEN"), c.wantLength);
        EXPECT_EQ (parameter ("PerformanceMode_USB_NUM"), c.wantCount);
        r = request (EPT_GetPerformanceData);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.wantLength);
        EXPECT_EQ (r.u32 (8), c.wantCount);
    }
}

TEST_F (Dispatch, BufferSettingsAreClampedAndNotifiedNotSaved)
{
    plug ("korrim");
    struct Case
    {
        uint32_t size, force;
        uint32_t wantSize, wantForce;
        bool notified;
    };
    // Unlike the performance data, a size out of range moves to the limit: 10 becomes 32 and 5000
    // becomes 4096. The change is judged after clamping, so the second 5000 meets a stored 4096
    // and sends no notification. The force word counts as a flag: 7 is stored as 1, and a
    // following 1 is no change.
    const Case cases[] = {
        { 10, 0, 32, 0, true },     { 5000, 0, 4096, 0, true }, { 5000, 0, 4096, 0, false },
        { 4096, 1, 4096, 1, true }, { 512, 7, 512, 1, true },   { 512, 1, 512, 1, false },
    };
    // A value that none of the rows can produce, so any save of the buffer size would show in the
    // check after the loop.
    rig.setDword (kParameters, "DefBufferSize", 1234);
    for (const Case& c : cases)
    {
        DispatchRecord r = request (EPT_SetBufferSettings, { c.size, c.force });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.wantSize) << c.size;
        EXPECT_EQ (r.u32 (8), c.wantForce) << c.size;
        EXPECT_EQ (notifications() & kNotifySettingsChanged, c.notified ? kNotifySettingsChanged : 0u) << c.size;
        r = request (EPT_GetBufferSettings);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.wantSize);
        EXPECT_EQ (r.u32 (8), c.wantForce);
    }
    EXPECT_EQ (parameter ("DefBufferSize"), 1234u);
}

TEST_F (Dispatch, DeviceNameReachesTheInstrumentAndIsStored)
{
    plug ("korrim");
    // The longest name accepted: 31 characters and a terminator fill the 32 bytes from offset 4 to
    // 35. A name of 32 characters is among the refused ones below.
    const std::string name31 (31, 'n');
    DispatchRecord r = request (EPT_SetDeviceName);
    std::memcpy (r.bytes + 4, name31.c_str(), name31.size() + 1);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (notifications() & kNotifyNameChanged, kNotifyNameChanged);
    EXPECT_EQ (instrument().name(), name31);
    r = request (EPT_GetDeviceName);
    // The answer covers 33 bytes: the 31 characters at 4 to 34, the terminator at 35 and one more
    // zero at 36. Byte 37 is therefore the first that must still hold the 0xEE set here.
    std::memset (r.bytes + 4, 0xEE, 64);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (r.bytes + 4)), name31);
    EXPECT_EQ (r.bytes[36], 0);
    EXPECT_EQ (r.bytes[37], 0xEE);
    // Stored for this instrument as its friendly name (UTF-16 with its terminator).
    char instanceKey[64];
    // The key ends in the instrument's uid as 16 hexadecimal digits, so two instruments of one
    // model keep separate names. The cast makes the argument match the %llX of the format.
    std::snprintf (instanceKey, sizeof instanceKey, "Parameters_1935_0008_%016llX", static_cast<unsigned long long> (instrument().uid()));
    win32::RegistryValue stored;
    ASSERT_EQ (win32::RegistryStore::shared().getValue (
                   win32::Hive::LocalMachine, std::string (UsbDriverRig::kServiceKey) + "\\" + instanceKey, "UserFriendlyName", stored),
               win32::RegistryStore::Result::Ok);
    EXPECT_EQ (stored.type, win32::REG_SZ);
    std::string text;
    // Takes the low byte of each 16-bit unit and stops at the first that is 0. That is enough for
    // the plain ASCII name used here, but would not do for other characters.
    for (size_t i = 0; i + 1 < stored.data.size() && stored.data[i]; i += 2)
        text += char (stored.data[i]);
    EXPECT_EQ (text, name31);

    // Too long, empty and unterminated names are refused and change nothing.
    for (size_t length : { size_t (32), size_t (0), size_t (255), size_t (256) })
    {
        // request() zeroes the record, so the length alone shapes the name: 32 is one character
        // too many, 0 is empty, 255 leaves a single terminator in byte 259, and 256 fills the
        // record to its end without one.
        r = request (EPT_SetDeviceName);
        std::memset (r.bytes + 4, 'x', length);
        EXPECT_EQ (dispatch (r), STATUS_INVALID_PARAMETER) << length;
    }
    EXPECT_EQ (notifications() & kNotifyNameChanged, 0u);
    EXPECT_STREQ (d->deviceName(), name31.c_str());
}

TEST_F (Dispatch, ARefusedRenameSucceedsAndKeepsTheOldName)
{
    plug ("uac1"); // takes no vendor requests
    // Copied into a string of its own, because deviceName() returns a pointer and the text behind
    // it could change with the request.
    const std::string before = d->deviceName();
    DispatchRecord r = request (EPT_SetDeviceName);
    std::strcpy (reinterpret_cast<char*> (r.bytes + 4), "Studio");
    // Success says that the request was handled, not that the name was taken. A client has to read
    // the name back to learn whether the instrument accepted it.
    EXPECT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (d->deviceName(), before);
    EXPECT_EQ (notifications() & kNotifyNameChanged, 0u);
}

TEST_F (Dispatch, RoutingEntriesAreTakenModuloTheTableAndRefuseNonChannels)
{
    plug ("korrim");
    struct Case
    {
        uint32_t table, index, entry;
        NTSTATUS status;
        uint32_t readIndex, want;
    };
    // Indexes wrap at 32: 37 is 32 + 5 and reads entry 5, 69 is 64 + 5, and 0xFFFFFFFF ends at 31.
    // Entries do not wrap: 31 is the highest accepted and 32 is refused. The rows build on each
    // other, and the read after a refused write proves that the earlier entry is still there.
    const Case cases[] = {
        { 1, 5, 9, STATUS_SUCCESS, 37, 9 },           // 37 reads entry 5
        { 0, 5, 11, STATUS_SUCCESS, 5, 11 },          // the output table is its own
        { 1, 5, 9, STATUS_SUCCESS, 5, 9 },            // and the input one kept its entry
        { 1, 5, 32, STATUS_INVALID_PARAMETER, 5, 9 }, // no channel index: the entry stays
        { 0, 69, 0xFFFFFFFF, STATUS_INVALID_PARAMETER, 5, 11 },
        { 7, 31, 31, STATUS_SUCCESS, 0xFFFFFFFF, 31 },
    };
    for (const Case& c : cases)
    {
        DispatchRecord r = request (EPT_SetRouting, { c.table, c.index, c.entry });
        EXPECT_EQ (dispatch (r), c.status) << c.index << " " << c.entry;
        r = request (EPT_GetRouting, { c.table, c.readIndex });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (12), c.want) << c.index << " " << c.entry;
    }
}

TEST_F (Dispatch, OptionSettersReportTheEffectiveValue)
{
    plug ("korrim");
    struct Case
    {
        uint32_t set, get, value, want;
    };
    // Each value out of range follows a row that set the option to 1, so the 0 that comes back
    // shows a fall back to 0; keeping the earlier setting would give 1.
    const Case cases[] = {
        { EPT_SetClockSource, EPT_GetClockSource, 1, 1 },
        { EPT_SetClockSource, EPT_GetClockSource, 5, 0 },
        { EPT_SetDigitalOutMode, EPT_GetDigitalOutMode, 1, 1 },
        { EPT_SetDigitalOutMode, EPT_GetDigitalOutMode, 2, 0 },
        { EPT_SetUsb1Mode, EPT_GetUsb1Mode, 1, 1 },
    };
    for (const Case& c : cases)
    {
        DispatchRecord r = request (c.set, { c.value });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.want) << c.set << " " << c.value;
        r = request (c.get);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.want) << c.get;
    }
    // A device without a digital-output selector keeps 0.
    DispatchRecord r = request (EPT_SetDigitalOutSelector, { 1 });
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    r = request (EPT_GetDigitalOutSelector);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u);
}

// Client-file commands -------------------------------------------------------------------------------

TEST_F (Dispatch, StreamingCommandsNeedAClientFile)
{
    plug ("korrim");
    // Neither file belongs to a streaming client, so the status is the same whatever the command
    // number is.
    for (uint32_t c : { 0u, 27u, 28u, 29u, 30u, 31u })
    {
        DispatchRecord r = request (c, { 1, 1 });
        EXPECT_EQ (dispatch (r, QVIOCTL_DISPATCH_STREAMING, driverFile), STATUS_NO_SUCH_FILE) << c;
        EXPECT_EQ (dispatch (r, QVIOCTL_DISPATCH_STREAMING, controlFile), STATUS_NO_SUCH_FILE) << c;
    }
}

TEST_F (Dispatch, StreamingClientAndSoloFile)
{
    plug ("korrim");
    QvDriverSM* sm = kd->driverSM();
    ASSERT_NE (sm, nullptr);
    ASSERT_NE (sm->block(), nullptr);
    AudioSM& ring = sm->captureRing();
    // Two client files as the device keeps them.
    auto* a = reinterpret_cast<QVDeviceFile*> (uintptr_t (0x1000));
    // Both addresses are made up and stand for identities alone. The test works as long as the
    // device compares and stores these pointers without reading through them.
    auto* b = reinterpret_cast<QVDeviceFile*> (uintptr_t (0x2000));

    DispatchRecord r = request (EPTS_SetStreamingClient);
    // The 64-bit token occupies bytes 4 to 11, and the answer is written to the word at 4. After
    // the request the record no longer holds the whole token, so it is checked in the ring
    // instead.
    r.setU64 (4, 0x1122334455667788ull);
    ASSERT_EQ (d->dispatchStreaming (a, r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 1u);
    EXPECT_EQ (ring.mStreamingClientToken, 0x1122334455667788ull);
    EXPECT_NE (ring.mStreamingClientMarker, 0u);
    EXPECT_LT (ring.mStreamingClientMarker, 0x10000u) << "no address of the driver";
    r = request (EPTS_IsStreamingClient);
    ASSERT_EQ (d->dispatchStreaming (b, r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u);

    r = request (EPTS_SetStreamingClient); // 0 clears both
    ASSERT_EQ (d->dispatchStreaming (a, r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u);
    EXPECT_EQ (ring.mStreamingClientToken, 0u);
    EXPECT_EQ (ring.mStreamingClientMarker, 0u);

    // Makes a the streaming client again before b takes the solo role. With the two roles on
    // different files, the end of the test can show that forgetting one file leaves what the other
    // holds.
    r = request (EPTS_SetStreamingClient);
    r.setU64 (4, 5);
    ASSERT_EQ (d->dispatchStreaming (a, r), STATUS_SUCCESS);
    r = request (EPTS_SetSoloFile, { 1 });
    ASSERT_EQ (d->dispatchStreaming (b, r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 1u);
    EXPECT_EQ (d->soloFile(), b);
    r = request (EPTS_IsSoloFile);
    ASSERT_EQ (d->dispatchStreaming (a, r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u);
    r = request (99);
    EXPECT_EQ (d->dispatchStreaming (a, r), STATUS_INVALID_PARAMETER);

    // Closing a file clears what it held.
    d->forgetClientFile (a);
    EXPECT_EQ (ring.mStreamingClientToken, 0u);
    EXPECT_EQ (ring.mStreamingClientMarker, 0u);
    EXPECT_EQ (d->soloFile(), b);
    d->forgetClientFile (b);
    EXPECT_EQ (d->soloFile(), nullptr);
}

TEST_F (Dispatch, ClosingTheStreamingClientClearsItsTokenAndSolo)
{
    plug ("korrim");
    AudioSM& ring = kd->driverSM()->captureRing();
    // Both files are opened by the same process. Closing the second must leave the first one's
    // token and solo state alone, so ownership has to go by file and not by process.
    PFILE_OBJECT asio = nullptr, other = nullptr;
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\IO_ASIO", &asio), STATUS_SUCCESS);
        ASSERT_EQ (rig.open (port, "\\IO_ASIO", &other), STATUS_SUCCESS);
    }
    DispatchRecord r = request (EPTS_SetStreamingClient);
    r.setU64 (4, 0x0102030405060708ull);
    ASSERT_EQ (dispatch (r, QVIOCTL_DISPATCH_STREAMING, asio), STATUS_SUCCESS);
    r = request (EPTS_SetSoloFile, { 1 });
    ASSERT_EQ (dispatch (r, QVIOCTL_DISPATCH_STREAMING, asio), STATUS_SUCCESS);
    ASSERT_EQ (ring.mStreamingClientToken, 0x0102030405060708ull);
    ASSERT_NE (d->soloFile(), nullptr);
    // Another client's close leaves them; the owner's close clears them.
    {
        sim::ScopedProcess p (kClient);
        rig.close (other);
    }
    EXPECT_EQ (ring.mStreamingClientToken, 0x0102030405060708ull);
    EXPECT_NE (d->soloFile(), nullptr);
    {
        sim::ScopedProcess p (kClient);
        rig.close (asio);
    }
    EXPECT_EQ (ring.mStreamingClientToken, 0u);
    EXPECT_EQ (ring.mStreamingClientMarker, 0u);
    EXPECT_EQ (d->soloFile(), nullptr);
}

// Formats and maps -----------------------------------------------------------------------------------

TEST_F (Dispatch, FormatRequestsOnAStoppedDevice)
{
    plug ("korrim");
    // Fixes the starting point, because the first row expects a request for exactly this format to
    // change nothing, whatever the instrument came up with.
    DispatchRecord first = request (EPT_SetCurrentConfig, { 48000, 2, 16, 2, 16 });
    ASSERT_EQ (dispatch (first), STATUS_SUCCESS);
    const StreamFormat start = d->streamFormat();
    ASSERT_EQ (start.outChannels, 2u);

    struct Case
    {
        const char* what;
        std::vector<uint32_t> wanted; // rate, in channels, in bits, out channels, out bits
        // Left empty where the resulting format is up to the instrument; the loop then skips the
        // comparison.
        std::vector<uint32_t> after;
        bool stopped;
    };
    // The rows follow one another on the same device. A width the device does not accept, such as
    // 12 bits, still returns success but leaves the format alone. With 0 input channels the
    // requested 16 bits are ignored and the input reports the output's 24. The last row asks for
    // 24 bits in and 20 out.
    const Case cases[] = {
        { "the current format", { 48000, 2, 16, 2, 16 }, { 48000, 2, 16, 2, 16 }, false },
        { "12 bits", { 48000, 2, 12, 2, 12 }, { 48000, 2, 16, 2, 16 }, false },
        { "24 bits", { 48000, 2, 24, 2, 24 }, { 48000, 2, 24, 2, 24 }, true },
        { "no input keeps the output width", { 48000, 0, 16, 2, 24 }, { 48000, 0, 24, 2, 24 }, true },
        // Accepted (the stream stops); the instrument has no 20-bit alternate, so its configuration
        // settles on a format it carries.
        { "20-bit output", { 48000, 2, 24, 2, 20 }, {}, true },
    };
    for (const Case& c : cases)
    {
        sim::clearDebugLines();
        // Set by hand so that a stop, which clears it, can be told from a request that left the
        // stream alone. The same flag is checked against the stopped column below.
        d->mPipesPrepared = true;
        DispatchRecord r = request (EPT_SetCurrentConfig, c.wanted);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS) << c.what;
        EXPECT_TRUE (sim::hasDebugLine ("EPT_SetCurrentConfig"));
        const StreamFormat f = currentFormat();
        if (!c.after.empty())
        {
            EXPECT_EQ ((std::vector<uint32_t> { f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes }), c.after) << c.what;
        }
        EXPECT_EQ (sim::hasDebugLine ("QVDevice::stopStream called from QVDevice::setChannels"), c.stopped) << c.what;
        EXPECT_EQ (!d->mPipesPrepared, c.stopped) << c.what;
        EXPECT_EQ (d->streamFormat().uConfiguration, start.uConfiguration) << c.what;
    }
}

TEST_F (Dispatch, AFormatChangeOnAStoppedInstrumentReconfiguresIt)
{
    plug ("korrim");
    DispatchRecord first = request (EPT_SetCurrentConfig, { 48000, 2, 16, 2, 16 });
    ASSERT_EQ (dispatch (first), STATUS_SUCCESS);
    // 2 channels of 16 bits use alternate 2, of 24 bits alternate 3.
    const uint8_t inInterface = d->m_pcInInterface->interfaceNumber();
    const uint8_t outInterface = d->m_pcOutInterface->interfaceNumber();
    EXPECT_EQ (instrument().selectedAlternate (inInterface), 2);

    DispatchRecord r = request (EPT_SetCurrentConfig, { 48000, 2, 24, 2, 24 });
    // A stopped device is reconfigured at once: the selected alternates on the instrument are
    // checked directly after the request, with no stream started in between.
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("------------ CALLING RESTART DEVICE"));
    EXPECT_EQ (d->streamFormat().inRes, 24u);
    EXPECT_EQ (instrument().selectedAlternate (inInterface), 3);
    EXPECT_EQ (instrument().selectedAlternate (outInterface), 3);
}

TEST_F (Dispatch, HowAFormatChangeReachesTheDevice)
{
    struct Case
    {
        const char* instrument;
        std::vector<uint32_t> wanted; // rate, in channels, in bits, out channels, out bits
        bool restarted;               // stopped and started again
        bool pipesPrepared;           // after the change
        uint32_t endpointRate;        // set at once without a restart (0: not checked)
    };
    const Case cases[] = {
        { "uac1", { 96000, 2, 16, 2, 16 }, true, false, 0 },
        // Takes a new rate without reconfiguration; other changes restart it.
        { "uac1,id=3C72:0F30", { 96000, 2, 16, 2, 16 }, false, true, 96000 },
        { "uac1,id=3C72:0F30", { 44100, 2, 24, 2, 24 }, true, false, 0 },
        // Reset and configured for any change; the second keeps its prepared pipes.
        { "uac1,id=3C72:0F21", { 96000, 2, 16, 2, 16 }, false, false, 0 },
        { "uac1,id=3C72:0F22", { 96000, 2, 16, 2, 16 }, false, true, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        plug (c.instrument);
        // Brings each instrument to the same base, so that the rows with 96000 change the rate
        // alone and the row with 24 bits changes the widths alone. The debug lines of this first
        // change are cleared before the one under test.
        DispatchRecord r = request (EPT_SetCurrentConfig, { 44100, 2, 16, 2, 16 });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        sim::clearDebugLines();
        d->mPipesPrepared = true;
        r = request (EPT_SetCurrentConfig, c.wanted);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        // The stream is stopped in all rows; they differ in whether a restart follows and in
        // whether the pipes count as prepared afterwards.
        EXPECT_TRUE (sim::hasDebugLine ("QVDevice::stopStream called from QVDevice::setChannels"));
        EXPECT_EQ (sim::hasDebugLine ("------------ CALLING RESTART DEVICE"), c.restarted);
        EXPECT_EQ (d->mPipesPrepared, c.pipesPrepared);
        const StreamFormat f = currentFormat();
        EXPECT_EQ ((std::vector<uint32_t> { f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes }), c.wanted);
        if (c.endpointRate)
        {
            EXPECT_EQ (instrument().endpointRate (TlSim::Usb::kAudioInEndpoint), c.endpointRate);
            EXPECT_EQ (instrument().endpointRate (TlSim::Usb::kAudioOutEndpoint), c.endpointRate);
        }
        {
            sim::ScopedProcess p (kClient);
            rig.close (driverFile);
            rig.close (controlFile);
        }
        // plug opens new files for the next row. Without the reset, TearDown would close these a
        // second time if that plug failed before opening its own.
        driverFile = controlFile = nullptr;
        rig.detach (port);
    }
}

TEST_F (Dispatch, ChannelMapsGoToTheInstrumentOnce)
{
    plug ("korrim");
    DispatchRecord r = request (EPT_GetChannelMap);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    // The record holds eight input entries at offsets 4 to 35 and eight output entries at 36 to
    // 67. Inputs count down from 7 and outputs up from 0x10, so swapped halves or a reversed order
    // would show.
    DispatchRecord wanted = request (EPT_SetChannelMap);
    for (uint32_t i = 0; i < 8; ++i)
    {
        wanted.setU32 (4 + 4 * i, 7 - i);
        wanted.setU32 (36 + 4 * i, 0x10 + i);
    }
    // Sent as a copy because the answer is written over the record, while wanted is still needed
    // for the comparisons and for the second request.
    DispatchRecord sent = wanted;
    ASSERT_EQ (dispatch (sent), STATUS_SUCCESS);
    EXPECT_EQ (0, std::memcmp (sent.bytes + 4, wanted.bytes + 4, 64));
    EXPECT_EQ (notifications() & kNotifyChannelMapChanged, kNotifyChannelMapChanged);
    // The output map was the last sent: 8 bytes, the low bytes of the entries.
    EXPECT_EQ (instrument().channelMap(), (std::vector<uint8_t> { 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17 }));
    // The input entries 7 down to 0 become the bytes 07 06 05 04 03 02 01 00. Read as one
    // little-endian 64-bit number they give 0x0001020304050607, which the line shows without its
    // leading zeros.
    EXPECT_TRUE (sim::hasDebugLine ("Write Vessik ChannelMapIn:   1020304050607 length:8 bytes"));

    // The same map again: "no changes", nothing sent, no notification.
    sim::clearDebugLines();
    sent = wanted;
    ASSERT_EQ (dispatch (sent), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::setZandorixChannelMap no changes"));
    EXPECT_FALSE (sim::hasDebugLine ("Write Vessik ChannelMapIn:   1020304050607 length:8 bytes"));
    EXPECT_EQ (notifications() & kNotifyChannelMapChanged, 0u);

    r = request (EPT_GetConfigAndChannelMap);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    // Here the maps start at offset 24, behind the five format words at 4 to 23; in the plain map
    // commands they start at 4.
    EXPECT_EQ (0, std::memcmp (r.bytes + 24, wanted.bytes + 4, 64));
    // The control panel's read: sixteen entries, inputs first, the rest of the record as sent.
    r = request (EPT_GetChannelMap);
    std::memset (r.bytes + 68, 0x5C, 192);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (0, std::memcmp (r.bytes + 4, wanted.bytes + 4, 64));
    EXPECT_EQ (r.bytes[68], 0x5C);
    EXPECT_EQ (r.bytes[259], 0x5C);
}

TEST_F (Dispatch, ConfigAndMapTogether)
{
    plug ("korrim");
    const StreamFormat start = d->streamFormat();
    // A format outside the table changes nothing and writes the current format and map back.
    DispatchRecord r = request (EPT_SetConfigAndChannelMap, { 12345, 2, 16, 2, 16 });
    // All sixteen entries are set to 3, a value the device's own map must not have in its first
    // entry. The check further down can then tell that the map was dropped along with the format.
    for (uint32_t i = 0; i < 16; ++i)
        r.setU32 (24 + 4 * i, 3);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::setZandorixConfigAndChannelMap selected configuration seem not to be available"));
    EXPECT_EQ (r.u32 (4), start.rate);
    ChannelMaps maps {};
    d->channelMaps (maps);
    EXPECT_EQ (r.u32 (24), maps.input[0]);
    EXPECT_NE (maps.input[0], 3u);
    EXPECT_EQ (notifications() & kNotifyChannelMapChanged, 0u);

    // The same format with a new map writes the map only.
    r = request (EPT_SetConfigAndChannelMap, { start.rate, start.inChannels, start.inRes, start.outChannels, start.outRes });
    for (uint32_t i = 0; i < 16; ++i)
        r.setU32 (24 + 4 * i, i);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (notifications() & kNotifyChannelMapChanged, kNotifyChannelMapChanged);
    // The debug lines have not been cleared since plug, so this covers the refused format above as
    // well: neither request may stop the stream.
    EXPECT_FALSE (sim::hasDebugLine ("QVDevice::stopStream called from QVDevice::setChannels"));
    // Entry 9 is the second entry of the output half, so this shows that both halves were taken
    // over, not just the inputs.
    EXPECT_EQ (r.u32 (24 + 4 * 9), 9u);

    // A new format from the table with the map.
    r = request (EPT_SetConfigAndChannelMap, { start.rate, 2, 24, 2, 24 });
    for (uint32_t i = 0; i < 16; ++i)
        r.setU32 (24 + 4 * i, 15 - i);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::setZandorixConfigAndChannelMap config changed"));
    EXPECT_EQ (r.u32 (12), 24u);
    EXPECT_EQ (r.u32 (24), 15u);
}

TEST_F (Dispatch, SetChannelsDeviceControl)
{
    plug ("korrim");
    StreamFormat f = d->streamFormat();
    f.inRes = f.outRes = 24;
    ULONG_PTR information = 0;
    // The format travels in the output buffer; no input buffer is passed for this code.
    EXPECT_EQ (control (controlFile, QVIOCTL_SET_CHANNELS, &f, sizeof f, &information), STATUS_SUCCESS);
    EXPECT_EQ (d->streamFormat().inRes, 24u);
}

// Device controls through the device-control codes --------------------------------------------------

TEST_F (Dispatch, AnInstrumentWithoutControlsAnswersZeros)
{
    plug ("korrim");
    // Filled with a value other than 0, so the comparison with zeros proves that the driver writes
    // the record over its whole length.
    std::vector<uint8_t> record (DeviceControlsLayout::kSize, 0xCC);
    ULONG_PTR information = 0;
    ASSERT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_CONTROLS, record.data(), ULONG (record.size()), &information), STATUS_SUCCESS);
    EXPECT_EQ (information, DeviceControlsLayout::kSize);
    EXPECT_EQ (record, std::vector<uint8_t> (DeviceControlsLayout::kSize, 0));

    // A set request of zeros changes nothing and sends no notification.
    ASSERT_EQ (control (controlFile, QVIOCTL_SET_DEVICE_CONTROLS, record.data(), ULONG (record.size()), &information), STATUS_SUCCESS);
    EXPECT_EQ (notifications() & kNotifyDeviceControlsChanged, 0u);
    std::vector<uint8_t> shortRecord (100);
    EXPECT_EQ (control (controlFile, QVIOCTL_SET_DEVICE_CONTROLS, shortRecord.data(), 100, &information), STATUS_INVALID_PARAMETER);
}

TEST_F (Dispatch, ControlsOfAnInterfaceWithARow)
{
    namespace L = DeviceControlsLayout;
    // The class-compliant interface as the headphone interface of the rows.
    plug ("uac1,id=3CA1:0001");
    // Offset of the first block in the output group. The block begins with its name, and the
    // volume fields checked below are given relative to it.
    const uint32_t hp = L::kOutGroup + L::kFirstBlock;
    std::vector<uint8_t> record (L::kSize);
    ULONG_PTR information = 0;
    ASSERT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_CONTROLS, record.data(), L::kSize, &information), STATUS_SUCCESS);
    EXPECT_STREQ (reinterpret_cast<const char*> (record.data() + hp), "HP 1+2");
    int16_t volume = 0, minimum = 0, maximum = 0;
    // Copied out byte by byte, since the record is a plain byte buffer and gives no promise about
    // the alignment of its 16-bit fields.
    std::memcpy (&volume, record.data() + hp + L::kVolume, 2);
    std::memcpy (&minimum, record.data() + hp + L::kVolumeMin, 2);
    std::memcpy (&maximum, record.data() + hp + L::kVolumeMax, 2);
    // USB audio volumes count in steps of 1/256 dB: -0x0A00 is -2560 / 256 = -10 dB, the minimum
    // is -127 dB and the maximum +6 dB.
    EXPECT_EQ (volume, -0x0A00);
    EXPECT_EQ (minimum, -0x7F00);
    EXPECT_EQ (maximum, 0x0600);

    // An identical set: the volumes again, no mute, no change.
    const size_t before = instrument().unitRequests().size();
    // The set request uses its record as an output buffer, so a copy is sent and record stays as
    // read for the next step.
    std::vector<uint8_t> same = record;
    ASSERT_EQ (control (controlFile, QVIOCTL_SET_DEVICE_CONTROLS, same.data(), L::kSize, &information), STATUS_SUCCESS);
    const auto requests = instrument().unitRequests();
    ASSERT_GT (requests.size(), before);
    for (size_t i = before; i < requests.size(); ++i)
    {
        // In USB audio class 1, request 0x01 sets a current value, and the high byte of wValue
        // names the control: 2 is volume and 1 is mute. An identical set may repeat the volumes
        // but must not send a mute.
        EXPECT_EQ (requests[i].bRequest, 0x01);
        EXPECT_EQ (requests[i].wValue & 0xFF00, 0x0200) << "volumes only";
    }
    EXPECT_EQ (notifications() & kNotifyDeviceControlsChanged, 0u);

    // A new volume reaches the unit, notifies and is stored.
    const int16_t quieter = -0x1400;
    // Offset 6 is the fourth 16-bit volume of the block, as 6 / 2 = 3 counted from 0. The new
    // value of -0x1400 is -5120 / 256 = -20 dB.
    std::memcpy (record.data() + hp + L::kVolume + 6, &quieter, 2);
    ASSERT_EQ (control (controlFile, QVIOCTL_SET_DEVICE_CONTROLS, record.data(), L::kSize, &information), STATUS_SUCCESS);
    EXPECT_EQ (instrument().unitValue (0x0202, 0x0400), quieter);
    EXPECT_EQ (notifications() & kNotifyDeviceControlsChanged, kNotifyDeviceControlsChanged);
    uint32_t version = 0;
    EXPECT_TRUE (rig.getDword ("Parameters_3CA1_0001_Controls", "Version", &version));
    EXPECT_EQ (version, 2099602u);
    // Read back into a fresh record, so the value can come from the driver alone and not from the
    // buffer that was sent.
    std::vector<uint8_t> after (L::kSize);
    ASSERT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_CONTROLS, after.data(), L::kSize, &information), STATUS_SUCCESS);
    int16_t stored = 0;
    std::memcpy (&stored, after.data() + hp + L::kVolume + 6, 2);
    EXPECT_EQ (stored, quieter);
}

TEST_F (Dispatch, AnInputThatCarriesTheSyncSourceRestartsTheDevice)
{
    namespace L = DeviceControlsLayout;
    plug ("uac1,id=3CA4:0030");
    std::vector<uint8_t> record (L::kSize);
    ULONG_PTR information = 0;
    ASSERT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_CONTROLS, record.data(), L::kSize, &information), STATUS_SUCCESS);
    ASSERT_EQ (record[L::kInSelection], 1);
    ASSERT_EQ (record[L::kSyncSelection], 1);
    uint32_t restarted = 1;
    std::memcpy (&restarted, record.data() + L::kRestarted, 4);
    EXPECT_EQ (restarted, 0u);

    // The same selection: nothing restarts.
    std::vector<uint8_t> same = record;
    ASSERT_EQ (control (controlFile, QVIOCTL_SET_DEVICE_CONTROLS, same.data(), L::kSize, &information), STATUS_SUCCESS);
    EXPECT_FALSE (sim::hasDebugLine ("QVDevice::stopStream called from QVDevice::setSelectors"));

    // Just the input selection is changed; the record still asks for sync source 1. The 2 read
    // back for both shows that the device moves the sync source along with the input, whatever the
    // record says about it.
    record[L::kInSelection] = 2;
    ASSERT_EQ (control (controlFile, QVIOCTL_SET_DEVICE_CONTROLS, record.data(), L::kSize, &information), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::stopStream called from QVDevice::setSelectors"));
    EXPECT_EQ (notifications() & kNotifyDeviceControlsChanged, kNotifyDeviceControlsChanged);
    std::vector<uint8_t> after (L::kSize);
    ASSERT_EQ (control (controlFile, QVIOCTL_GET_DEVICE_CONTROLS, after.data(), L::kSize, &information), STATUS_SUCCESS);
    EXPECT_EQ (after[L::kInSelection], 2);
    EXPECT_EQ (after[L::kSyncSelection], 2) << "the sync source follows the input";
    std::memcpy (&restarted, after.data() + L::kRestarted, 4);
    EXPECT_EQ (restarted, 1u);
    uint32_t stored = 0;
    EXPECT_TRUE (rig.getDword ("Parameters_3CA4_0030_Controls", "InSelection", &stored));
    EXPECT_EQ (stored, 2u);
}

TEST_F (Dispatch, DigitalOutputChannelStatusByMode)
{
    auto model = std::make_shared<MixerIfDeviceModel> (UsbDeviceGroups::kMixerIfE);
    // Channel-status bytes the device reports before the change. The consumer rows below need the
    // fourth, 0x57, because they keep its high nibble.
    model->channelStatus = { 0x11, 0x22, 0x33, 0x57, 0x44 };
    port = rig.bus().attach (model, "0000000000000001");
    kd = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (kd, nullptr);
    d = kd->device();
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
    }
    struct Case
    {
        uint32_t rate, mode;
        std::vector<uint16_t> values;
    };
    // The high byte of each value counts from 0x0D for the first channel-status byte to 0x11 for
    // the fifth, the low byte is what is written there. In consumer mode the low nibble of the
    // fourth byte carries the rate code: 0x57 keeps its 5 and becomes 0x50 for 44100 Hz and 0x52
    // for 48000 Hz.
    const Case cases[] = {
        { 44100, 1, { 0x0D41, 0x0E00, 0x0F2C, 0x1000, 0x1100 } },
        { 44100, 0, { 0x0D04, 0x0E00, 0x0F00, 0x1050, 0x110B } }, // consumer: code 0, high nibble of byte 3 kept
        { 96000, 1, { 0x0D01, 0x0E00, 0x0F2C, 0x1000, 0x1110 } },
        { 48000, 0, { 0x0D04, 0x0E00, 0x0F00, 0x1052, 0x110B } },
    };
    for (const Case& c : cases)
    {
        // The rate is set in the stored format without a format request, so that nothing but the
        // mode command talks to the device.
        d->settings().streamFormat().rate = c.rate;
        // Starts from the opposite mode, which makes each row a real change of the option.
        d->deviceOptions().digitalOutMode = c.mode ? 0 : 1;
        // Throws away the requests seen so far, so the list built below holds the writes of this
        // row alone.
        model->takeRequests();
        DispatchRecord r = request (EPT_SetDigitalOutMode, { c.mode });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.mode);
        std::vector<uint16_t> written;
        // Bit 7 of bmRequestType marks a transfer from the device to the host. Leaving those out
        // keeps the writes and skips the reads that use the same request number.
        for (const auto& q : model->requestsOf (65))
            if (!(q.setup.bmRequestType & 0x80))
            {
                written.push_back (q.setup.wValue);
                EXPECT_EQ (q.setup.wIndex, 0x0101);
            }
        EXPECT_EQ (written, c.values) << c.rate << " mode " << c.mode;
    }
}

TEST_F (Dispatch, ALockedDigitalInputSetsTheRate)
{
    auto model = std::make_shared<MixerIfDeviceModel> (UsbDeviceGroups::kMixerIfE);
    port = rig.bus().attach (model, "0000000000000001");
    kd = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (kd, nullptr);
    d = kd->device();
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
    }
    // The digital lock can only decide the rate on a device that has a digital input; without this
    // the test would prove nothing.
    ASSERT_FALSE (d->identity().hasNoDigitalInput());
    d->deviceOptions().digitalRate = 96000;
    sim::clearDebugLines();
    // Asks for 48000 Hz while the input is locked at 96000 Hz. The request succeeds, but the
    // locked rate replaces the one asked for; channels and widths stay as requested.
    DispatchRecord r = request (EPT_SetCurrentConfig, { 48000, 2, 24, 2, 24 });
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::setChannels sr:48000 in:2/24 out:2/24"));
    EXPECT_TRUE (sim::hasDebugLine ("MODIFY FREQUENCY FROM:48000 TO:96000"));
    EXPECT_TRUE (sim::hasDebugLine ("channels sr:96000 in:2/24 out:2/24"));
}

TEST_F (Dispatch, TheDigitalLockOfABulkInterfaceDecidesItsRate)
{
    struct Case
    {
        const char* instrument;
        // A clockRate of 0 means that the rate is not compared, as there is no digital lock whose
        // rate could be expected.
        uint32_t clockStatus, clockRate; // command 22 after attach
        uint32_t rate;                   // of a 48000 Hz request
        bool modified;
    };
    // The second row has a lock at the very rate that is requested, so there is nothing to modify;
    // it shows that the lock alone does not cause the change, only a different rate does.
    const Case cases[] = {
        { "kvbbulk,digital=96000", 2, 96000, 96000, true },
        { "kvbbulk,digital=48000", 2, 48000, 48000, false },
        { "kvbbulk", 1, 0, 48000, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        plug (c.instrument);
        ASSERT_TRUE (d->identity().isKvbFamilyDevice());
        auto& kvb = static_cast<TlSim::Usb::KvbBulkInstrument&> (instrument());
        // Configured with the internal clock asked for (bit 1).
        ASSERT_FALSE (kvb.inputSelectWrites().empty() && (kvb.inputSelect() & 0x02) == 0);
        DispatchRecord r = request (EPT_GetClockStatus);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), c.clockStatus);
        if (c.clockRate)
        {
            EXPECT_EQ (r.u32 (8), c.clockRate);
        }
        sim::clearDebugLines();
        r = request (EPT_SetCurrentConfig, { 48000, 2, 24, 2, 24 });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (sim::hasDebugLine ("MODIFY FREQUENCY FROM:48000 TO:96000"), c.modified);
        EXPECT_EQ (d->streamFormat().rate, c.rate);
        EXPECT_EQ (currentFormat().rate, c.rate);
        {
            sim::ScopedProcess p (kClient);
            rig.close (driverFile);
            rig.close (controlFile);
        }
        driverFile = controlFile = nullptr;
        rig.detach (port);
    }
}

TEST_F (Dispatch, TheAlternateSearchClimbsTheLadderAndGivesUp)
{
    plug ("uac1");
    QVInterfaceDescriptor* in = nullptr;
    QVInterfaceDescriptor* out = nullptr;
    // With 44100 Hz at 16 bits the second step finds the interface's own alternates.
    QVDevice::SearchFormat f { 192000, 2, 2, 16, 16 };
    // The search works on f itself: after success it holds the format that was found, here 44100
    // Hz in place of the 192000 Hz asked for.
    EXPECT_TRUE (d->tryFindInterfaces (d->m_pcInInterface, d->m_pcOutInterface, f, false, &in, &out));
    EXPECT_EQ (f.rate, 44100u);
    // Without any alternate the search climbs every width and rate and ends at 96000 Hz, 32 bits.
    d->clearAlternatesWithResolution (16);
    d->clearAlternatesWithResolution (24);
    // Has to be set again, since the first search left its result in f. After a failed search f
    // holds the last step tried, so it is no usable format when the call returns false.
    f = { 192000, 2, 2, 16, 16 };
    EXPECT_FALSE (d->tryFindInterfaces (d->m_pcInInterface, d->m_pcOutInterface, f, false, &in, &out));
    EXPECT_EQ (f.rate, 96000u);
    EXPECT_EQ (f.inRes, 32u);
    EXPECT_EQ (f.outRes, 32u);
}

namespace
{
// Another maker's device whose status pipe offers packets larger than the record holds.
struct StatusPipeDevice : usb::UsbDeviceModel
{
    // Bit 7 of an endpoint address marks the direction into the host, so 0x85 is input endpoint 5.
    static constexpr uint8_t kStatusEndpoint = 0x85;
    // Length the host asked for in the latest read of the status endpoint. The test uses it to see
    // that the cap was applied to the transfer itself, not just to the reported length.
    size_t lastAsked = 0;

    bool highSpeed() const override { return true; }
    std::vector<uint8_t> deviceDescriptor() const override
    {
        return { 18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x90, 0x3C, 0x77, 0x00, 0x00, 0x01, 0, 0, 0, 1 };
    }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index != 0)
            return {};
        // One interface with a single endpoint whose packets hold 1024 bytes, well above the 248
        // data bytes that fit into a record.
        return DescriptorBuilder (1).interface (0, 0, 1, 3, 0).hid (32).endpoint (kStatusEndpoint, 3, 1024, 1).finish();
    }
    std::vector<uint8_t> stringDescriptor (uint8_t, uint16_t) const override { return {}; }
    std::optional<size_t> controlRequest (const usb::SetupPacket&, uint8_t*) override { return std::nullopt; }
    // Delivers as much as is asked for, up to one packet of 1024 bytes, filled with 0x5A. An
    // uncapped read would therefore bring more data than the record can take.
    std::optional<size_t> in (uint8_t endpoint, uint64_t, uint8_t* data, size_t maxLength) override
    {
        if (endpoint != kStatusEndpoint)
            return std::nullopt;
        lastAsked = maxLength;
        const size_t n = std::min<size_t> (maxLength, 1024);
        std::memset (data, 0x5A, n);
        return n;
    }
    bool out (uint8_t, uint64_t, const uint8_t*, size_t) override { return false; }
};
} // namespace

TEST_F (Dispatch, TheStatusPipeReadIsCappedAtTheRecord)
{
    auto model = std::make_shared<StatusPipeDevice>();
    port = rig.bus().attach (model, "0000000000000001");
    kd = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (kd, nullptr);
    d = kd->device();
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
    }
    DispatchRecord r = request (EPT_ReadStatusPipe, { 0xFFFF, 0xFFFF });
    // The read waits for the bus, which runs while the request is out.
    std::atomic<bool> done { false };
    // dispatch blocks this thread until the transfer is complete, so a second thread has to move
    // the bus on, one frame about every millisecond. The flag is atomic because both threads use
    // it.
    std::thread bus (
        [&]
        {
            while (!done)
            {
                rig.bus().stepFrames (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    const NTSTATUS s = dispatch (r);
    // The thread is ended and joined before the status is asserted. A failing ASSERT returns from
    // the test, and destroying a std::thread that is still joinable ends the whole process.
    done = true;
    bus.join();
    ASSERT_EQ (s, STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u);
    // The data starts behind the command, the status and the length at offset 12, and the record
    // ends at 260, which leaves 260 - 12 = 248 bytes. The length of 0xFFFF asked for is cut to
    // that.
    EXPECT_EQ (r.u32 (8), 248u);
    EXPECT_EQ (model->lastAsked, 248u);
    EXPECT_EQ (r.bytes[12], 0x5A);
    // The last byte of the record, so the data reaches exactly to its end.
    EXPECT_EQ (r.bytes[259], 0x5A);
}

TEST_F (Dispatch, AClockSourceChangeWritesTheInputSelectByte)
{
    auto model = std::make_shared<MixerIfDeviceModel> (UsbDeviceGroups::kMixerIfE);
    port = rig.bus().attach (model, "0000000000000001");
    kd = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (kd, nullptr);
    d = kd->device();
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
    }
    // Drops the requests made while the device was attached; otherwise an input-select write from
    // its configuration would count as one of this command's.
    model->takeRequests();
    sim::clearDebugLines();
    DispatchRecord r = request (EPT_SetClockSource, { 1 });
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    // The device reports its internal clock (bit 1 of 0x02); the external one is asked for.
    std::vector<uint16_t> written;
    // Keeps the writes to index 0 and leaves out the reads, which have bit 7 of bmRequestType set.
    // Exactly one write is expected, with bit 1 clear.
    for (const auto& q : model->requestsOf (73))
        if (!(q.setup.bmRequestType & 0x80) && q.setup.wIndex == 0)
            written.push_back (q.setup.wValue);
    EXPECT_EQ (written, (std::vector<uint16_t> { 0x00 }));
    EXPECT_TRUE (sim::hasDebugLine ("WRITE INPUT SELECT status:00000000 data:00"));
    // The device did not take it over: its state is the effective value.
    EXPECT_EQ (r.u32 (4), 0u);
    r = request (EPT_GetClockSource);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0u);
}

// Foot switch --------------------------------------------------------------------------------------------

TEST_F (Dispatch, FootSwitchSettingsAreReadSetAndStoredWhenTheChannelCloses)
{
    // The values have to be in the registry before the device is attached, since the first read
    // below expects the device to have them already: mode 1 and function 0 give 1 << 16 = 0x10000.
    rig.createKey ("MixerIfA");
    rig.setDword ("MixerIfA", "FootSwitchMode", 1);
    rig.setDword ("MixerIfA", "FootSwitchFunction", 0);
    auto model = std::make_shared<MixerIfDeviceModel> (UsbDeviceGroups::kMixerIfA);
    port = rig.bus().attach (model, "0000000000000001");
    kd = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (kd, nullptr);
    d = kd->device();
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &controlFile), STATUS_SUCCESS);
    }
    DispatchRecord r = request (EPT_GetFootSwitch);
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    EXPECT_EQ (r.u32 (4), 0x10000u);

    // Bit 16 is the mode, bit 0 the function; the other bits are ignored.
    struct Case
    {
        uint32_t word;
        int32_t mode, function;
    };
    // The last two rows test the neighbouring bits: 0xFFFEFFFE sets everything except bits 16 and
    // 0 and gives 0 and 0, while 0x00030003 also sets bits 17 and 1 and still gives 1 and 1.
    const Case cases[] = {
        { 0x00000001, 0, 1 },
        { 0x00010000, 1, 0 },
        { 0xFFFEFFFE, 0, 0 },
        { 0x00030003, 1, 1 },
    };
    for (const Case& c : cases)
    {
        r = request (EPT_SetFootSwitch, { c.word });
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (d->mAj.mFootSwitchMode, c.mode) << std::hex << c.word;
        EXPECT_EQ (d->mAj.mFootSwitchFunction, c.function) << std::hex << c.word;
        r = request (EPT_GetFootSwitch);
        ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
        EXPECT_EQ (r.u32 (4), uint32_t (c.mode) << 16 | uint32_t (c.function)) << std::hex << c.word;
    }

    // Nothing is stored until the channel closes with the device.
    r = request (EPT_SetFootSwitch, { 0x00000001 });
    ASSERT_EQ (dispatch (r), STATUS_SUCCESS);
    uint32_t mode = 99, function = 99;
    ASSERT_TRUE (rig.getDword ("MixerIfA", "FootSwitchMode", &mode));
    EXPECT_EQ (mode, 1u);
    {
        sim::ScopedProcess p (kClient);
        rig.close (controlFile);
        // Cleared because TearDown closes whatever is not null. The file is closed ahead of the
        // detach so that it no longer holds the device, which stores the settings as it goes.
        controlFile = nullptr;
    }
    ASSERT_TRUE (rig.detach (port));
    // The device goes on the removal's own thread.
    for (int i = 0; i < 5000 && !(rig.getDword ("MixerIfA", "FootSwitchFunction", &function) && function == 1); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The wait above polls the function value for at least five seconds before giving up, and
    // function keeps what the last poll read. If the settings are not stored in time, the checks
    // below fail on the old values; the test does not hang.
    ASSERT_TRUE (rig.getDword ("MixerIfA", "FootSwitchMode", &mode));
    EXPECT_EQ (mode, 0u);
    EXPECT_EQ (function, 1u);
}
