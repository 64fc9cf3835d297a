// The system audio child of the kernel device on the stepped rig, with a small adapter driver loaded
// on it that registers, attaches and changes the format through the child's internal requests.
#include "AudioSubDevice.h"
#include "MidiSubDevice.h"
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"
#include "UsbDriverRig.h"

#include "kernel/Simulation.h"
#include "usbdriver/DeviceControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace sim = kernel::sim;

namespace
{
// The adapter: an FDO on the child that passes everything down; the test sends its requests.
struct Adapter
{
    PDEVICE_OBJECT fdo = nullptr;
    PDEVICE_OBJECT lower = nullptr;
    std::mutex mutex;
    std::vector<uint32_t> calls;
    std::atomic<int> notifications { 0 };
    int32_t resumeAnswer = 1;
};
Adapter* gAdapter = nullptr;

int32_t onCall (AudioAdapterInfo::CallRecord* call)
{
    auto* a = static_cast<Adapter*> (call->adapter->mpContext);
    std::lock_guard<std::mutex> lock (a->mutex);
    a->calls.push_back (call->code);
    return call->code == AudioSubDevice::kCallResume ? a->resumeAnswer : 0;
}
void onNotify (void* context, AudioAdapterInfo*, QVKernelDevice*) { ++static_cast<Adapter*> (context)->notifications; }

NTSTATUS signalDone (PDEVICE_OBJECT, PIRP, PVOID event)
{
    KeSetEvent (static_cast<PKEVENT> (event), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS adapterPass (PDEVICE_OBJECT, PIRP irp)
{
    IoSkipCurrentIrpStackLocation (irp);
    return IoCallDriver (gAdapter->lower, irp);
}
NTSTATUS adapterPnp (PDEVICE_OBJECT, PIRP irp)
{
    Adapter& a = *gAdapter;
    const UCHAR minor = IoGetCurrentIrpStackLocation (irp)->MinorFunction;
    IoSkipCurrentIrpStackLocation (irp);
    NTSTATUS s = IoCallDriver (a.lower, irp);
    if (minor == IRP_MN_REMOVE_DEVICE)
    {
        IoDetachDevice (a.lower);
        IoDeleteDevice (a.fdo);
        a.fdo = nullptr;
    }
    return s;
}
NTSTATUS adapterPower (PDEVICE_OBJECT, PIRP irp)
{
    PoStartNextPowerIrp (irp);
    IoSkipCurrentIrpStackLocation (irp);
    return PoCallDriver (gAdapter->lower, irp);
}
NTSTATUS adapterAdd (PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    Adapter& a = *gAdapter;
    NTSTATUS s = IoCreateDevice (driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &a.fdo);
    if (!NT_SUCCESS (s))
        return s;
    a.lower = IoAttachDeviceToDeviceStack (a.fdo, pdo);
    a.fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}
NTSTATUS adapterEntry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    driver->MajorFunction[IRP_MJ_PNP] = adapterPnp;
    driver->MajorFunction[IRP_MJ_POWER] = adapterPower;
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = adapterPass;
    driver->DriverExtension->AddDevice = adapterAdd;
    return STATUS_SUCCESS;
}

// A driver for the MIDI child that adds nothing on it: the child runs its own start.
NTSTATUS midiAdd (PDRIVER_OBJECT, PDEVICE_OBJECT) { return STATUS_SUCCESS; }
NTSTATUS midiEntry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    driver->DriverExtension->AddDevice = midiAdd;
    return STATUS_SUCCESS;
}

struct SysAudioChild : ::testing::Test
{
    UsbDriverRig rig;
    Adapter adapter;
    PDRIVER_OBJECT adapterDriver = nullptr;
    PDRIVER_OBJECT midiDriver = nullptr;
    int port = -1;
    QVKernelDevice* kd = nullptr;
    AudioSubDevice* child = nullptr;
    StreamFormat formatBuffer {};

    void SetUp() override
    {
        gAdapter = &adapter;
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        ASSERT_EQ (sim::loadDriver ("TlSysAudioAdapterTest", adapterEntry, &adapterDriver), STATUS_SUCCESS);
        for (const char* id : { "MEDIA\\ZANDORIX_TANDEMLINK_PID_0008", "MEDIA\\ZANDORIX_TANDEMLINK_PID_000C" })
            sim::registerHardwareDriver (id, adapterDriver);
        ASSERT_EQ (sim::loadDriver ("TlSysAudioMidiTest", midiEntry, &midiDriver), STATUS_SUCCESS);
        sim::registerHardwareDriver ("USB\\VID_1935&PID_0008&MIDI_03", midiDriver);
    }
    void TearDown() override
    {
        if (port >= 0)
            rig.detach (port);
        sim::waitForPnpWork();
        sim::unregisterHardwareDriver (adapterDriver);
        sim::unloadDriver (adapterDriver);
        sim::unregisterHardwareDriver (midiDriver);
        sim::unloadDriver (midiDriver);
        EXPECT_EQ (rig.unload(), 0u);
        gAdapter = nullptr;
    }
    void plug (const char* name = "korrim")
    {
        port = rig.attach (name);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        IoInvalidateDeviceRelations (rig.physicalDevice (port), BusRelations);
        sim::waitForPnpWork();
        child = static_cast<AudioSubDevice*> (kd->audioSubDevice (0));
    }
    void serve (int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            KeFlushQueuedDpcs();
            rig.bus().stepFrames (1);
        }
        KeFlushQueuedDpcs();
    }
    NTSTATUS request (ULONG code, void* record)
    {
        KEVENT done;
        KeInitializeEvent (&done, NotificationEvent, FALSE);
        IO_STATUS_BLOCK iosb {};
        PIRP irp = IoBuildDeviceIoControlRequest (code, adapter.lower, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
        if (!irp)
            return STATUS_INSUFFICIENT_RESOURCES;
        irp->UserBuffer = record;
        if (IoCallDriver (adapter.lower, irp) == STATUS_PENDING)
            KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
        return iosb.Status;
    }
    AudioAdapterInfo clientRecord (uint32_t version = AudioSubDevice::kRegisterVersion)
    {
        AudioAdapterInfo r {};
        r.mpContext = &adapter;
        r.mPfnCallSysAudioDriver_Generic = &onCall;
        r.mpfnNotify = &onNotify;
        r.mClientValue = 77;
        r.mVersion = version;
        r.mpFormatBuffer = &formatBuffer;
        return r;
    }
    std::vector<uint32_t> calls()
    {
        std::lock_guard<std::mutex> lock (adapter.mutex);
        return adapter.calls;
    }
    NTSTATUS setChildPower (DEVICE_POWER_STATE state)
    {
        PDEVICE_OBJECT top = IoGetAttachedDeviceReference (child->deviceObject());
        PIRP irp = IoAllocateIrp (top->StackSize, FALSE);
        KEVENT done;
        KeInitializeEvent (&done, NotificationEvent, FALSE);
        irp->IoStatus.Status = STATUS_SUCCESS;
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
        next->MajorFunction = IRP_MJ_POWER;
        next->MinorFunction = IRP_MN_SET_POWER;
        next->Parameters.Power.Type = DevicePowerState;
        next->Parameters.Power.State.DeviceState = state;
        IoSetCompletionRoutine (irp, signalDone, &done, TRUE, TRUE, TRUE);
        if (IoCallDriver (top, irp) == STATUS_PENDING)
            KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
        const NTSTATUS s = irp->IoStatus.Status;
        IoFreeIrp (irp);
        ObDereferenceObject (top);
        return s;
    }
};
} // namespace

TEST (SysAudioChildNames, DescriptionByProduct)
{
    const struct
    {
        uint32_t product;
        const char* name;
    } cases[] = { { 4, "Vessik" },  { 8, "Korrim" },        { 12, "Brenvik" },      { 16, "Korrim MKII" },
                  { 18, "Vessik" }, { 22, "Ardelon MKII" }, { 28, "Faltrum Keys" }, { 0x0A30, "Vessik" } };
    for (const auto& c : cases)
        EXPECT_STREQ (AudioSubDevice::modelName (c.product), c.name) << c.product;
}

TEST_F (SysAudioChild, ListedAfterTheMidiChildAndIdentifiedForItsAdapter)
{
    plug();
    ASSERT_NE (child, nullptr);
    const auto children = sim::childDevices (rig.physicalDevice (port));
    ASSERT_EQ (children.size(), 2u);
    EXPECT_EQ (children[0], static_cast<MidiSubDevice*> (kd->midiSubDevice())->deviceObject());
    EXPECT_EQ (children[1], child->deviceObject());
    EXPECT_EQ (child->deviceObject()->DeviceType, kAudioSubDeviceType);
    EXPECT_STREQ (child->mHardwareId, "MEDIA\\ZANDORIX_TANDEMLINK_PID_0008");
    EXPECT_STREQ (child->mInstanceId, "ID01");
    EXPECT_STREQ (child->mDescription, "Korrim");
    EXPECT_EQ (child->mIndex, 1);
    EXPECT_EQ (child->mType, 0);
    EXPECT_EQ (child->mSharedMemorySize, XSharedMemory::kBytes);
    // The adapter found the child by the id the child answered, and started it.
    ASSERT_NE (adapter.fdo, nullptr);
    EXPECT_EQ (child->mStarted, 1);
}

TEST_F (SysAudioChild, HardwareIdCarriesTheProductInUpperCaseHex)
{
    plug ("brenvik");
    ASSERT_NE (child, nullptr);
    EXPECT_STREQ (child->mHardwareId, "MEDIA\\ZANDORIX_TANDEMLINK_PID_000C");
    EXPECT_STREQ (child->mDescription, "Brenvik");
    EXPECT_NE (adapter.fdo, nullptr);
}

TEST_F (SysAudioChild, NoChildrenWhileDriverSetupIsActiveUntilReenumerated)
{
    rig.setDword ("", "DRIVERSETUPACTIVE", 1);
    plug();
    EXPECT_TRUE (sim::childDevices (rig.physicalDevice (port)).empty());
    EXPECT_EQ (adapter.fdo, nullptr);
    rig.setDword ("", "DRIVERSETUP_REENUM", 1);
    IoInvalidateDeviceRelations (rig.physicalDevice (port), BusRelations);
    sim::waitForPnpWork();
    EXPECT_EQ (sim::childDevices (rig.physicalDevice (port)).size(), 2u);
    EXPECT_NE (adapter.fdo, nullptr);
}

TEST_F (SysAudioChild, TheInstallersRequestEndsTheSetupAndBringsTheChildren)
{
    constexpr uint32_t kClient = 7302;
    rig.setDword ("", "DRIVERSETUPACTIVE", 1);
    plug();
    EXPECT_TRUE (sim::childDevices (rig.physicalDevice (port)).empty());
    PFILE_OBJECT file = nullptr;
    sim::ScopedProcess p (kClient);
    ASSERT_EQ (rig.open (port, "", &file), STATUS_SUCCESS);
    ULONG_PTR information = 9;
    ASSERT_EQ (rig.deviceControl (file, QVIOCTL_IoInvalidateDeviceRelations, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 0u);
    sim::waitForPnpWork();
    EXPECT_EQ (kd->driverSetupActive(), 0u);
    // The system asked for the children again: the MIDI child, then the system audio child, with its adapter.
    const auto children = sim::childDevices (rig.physicalDevice (port));
    ASSERT_EQ (children.size(), 2u);
    ASSERT_NE (kd->midiSubDevice(), nullptr);
    EXPECT_EQ (children[0], static_cast<MidiSubDevice*> (kd->midiSubDevice())->deviceObject());
    ASSERT_NE (kd->audioSubDevice (0), nullptr);
    EXPECT_EQ (children[1], static_cast<AudioSubDevice*> (kd->audioSubDevice (0))->deviceObject());
    EXPECT_NE (adapter.fdo, nullptr);
    // Once the set-up is over the request changes nothing.
    ASSERT_EQ (rig.deviceControl (file, QVIOCTL_IoInvalidateDeviceRelations, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    sim::waitForPnpWork();
    EXPECT_EQ (sim::childDevices (rig.physicalDevice (port)), children);
    EXPECT_TRUE (sim::hasDebugLine ("QVIOCTL_IoInvalidateDeviceRelations mDriverSetupActive:0"));
    rig.close (file);
    sim::closeProcessHandles (kClient);
}

TEST_F (SysAudioChild, RegisterWithAnOlderVersionSucceedsWithoutPointers)
{
    plug();
    ASSERT_NE (adapter.fdo, nullptr);
    AudioAdapterInfo r = clientRecord (2099601);
    r.mpStreamFormat = reinterpret_cast<StreamFormat*> (1);
    r.mpDeviceData = reinterpret_cast<void*> (1);
    r.mWord56 = 9;
    EXPECT_EQ (request (AudioSubDevice::kRegister, &r), STATUS_SUCCESS);
    EXPECT_EQ (r.mpStreamFormat, nullptr);
    EXPECT_EQ (r.mpDeviceData, nullptr);
    EXPECT_EQ (r.mWord56, 0u);
    EXPECT_EQ (child->mcAdapterInfo.mpContext, nullptr);
    EXPECT_EQ (request (AudioSubDevice::kRegister, nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (request (AudioSubDevice::kAttach, nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (request (AudioSubDevice::kChangeFormat, nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (request (9, &r), STATUS_INVALID_PARAMETER);
    // Attaching without a registered client fails.
    EXPECT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_INVALID_DEVICE_STATE);
}

TEST_F (SysAudioChild, AttachedChildStreamsAsAClientAndKeepsTheLinkFormat)
{
    plug();
    ASSERT_NE (adapter.fdo, nullptr);
    QVDevice* d = kd->device();
    AudioAdapterInfo r = clientRecord();
    ASSERT_EQ (request (AudioSubDevice::kRegister, &r), STATUS_SUCCESS);
    EXPECT_EQ (r.mIndex, 1);
    EXPECT_EQ (r.mType, 0);
    EXPECT_EQ (r.mVendorId, 0x1935u);
    EXPECT_EQ (r.mProductId, 8u);
    ASSERT_NE (r.mpStreamFormat, nullptr);
    EXPECT_EQ (r.mpStreamFormat, child->mcAdapterInfo.mpStreamFormat);
    EXPECT_EQ (formatBuffer.rate, d->streamFormat().rate);
    EXPECT_EQ (child->mcAdapterInfo.mpContext, &adapter);
    EXPECT_EQ (child->mcAdapterInfo.mClientValue, 77u);
    EXPECT_FALSE (child->clientStarted());

    ASSERT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_SUCCESS);
    EXPECT_TRUE (child->clientStarted());
    ASSERT_NE (child->mpFile, nullptr);
    EXPECT_EQ (child->mpFile->type(), QVDeviceFile::kSystemAudio);
    EXPECT_EQ (child->mpFile->lockedMemory(), child->mpSharedMemory);
    EXPECT_EQ (child->mpSharedMemory->mNotificationThreshold, 256);
    EXPECT_EQ (child->mpSharedMemory->mAttachRequest, 1u);
    EXPECT_EQ (child->mpSharedMemory->mStats[0], 0u);
    EXPECT_EQ (child->mcAdapterInfo.mpSharedMemory, child->mpSharedMemory);
    EXPECT_EQ (calls(), (std::vector<uint32_t> { AudioSubDevice::kCallStart }));
    // A second attach of a started child creates no second file.
    QVDeviceFile* file = child->mpFile;
    ASSERT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_SUCCESS);
    EXPECT_EQ (child->mpFile, file);

    // The capture reaches the child: its notification runs as input arrives.
    serve (400);
    EXPECT_GT (adapter.notifications.load(), 0);

    // A link device keeps its format and returns it.
    const StreamFormat before = d->streamFormat();
    formatBuffer = before;
    formatBuffer.rate = before.rate == 48000 ? 44100 : 48000;
    EXPECT_EQ (request (AudioSubDevice::kChangeFormat, &r), STATUS_SUCCESS);
    EXPECT_EQ (d->streamFormat().rate, before.rate);
    EXPECT_EQ (formatBuffer.rate, before.rate);
    EXPECT_EQ (0, std::memcmp (&formatBuffer, &before, sizeof before));

    // Unregister: the client hears unregister and stop, the file leaves the stream.
    EXPECT_EQ (request (AudioSubDevice::kUnregister, &r), STATUS_SUCCESS);
    EXPECT_EQ (child->mpFile, nullptr);
    EXPECT_FALSE (child->clientStarted());
    EXPECT_EQ (child->mcAdapterInfo.mpContext, nullptr);
    const int after = adapter.notifications.load();
    serve (100);
    EXPECT_EQ (adapter.notifications.load(), after);
}

TEST_F (SysAudioChild, PowerDownDetachesTheClientAndReportsD3)
{
    plug();
    ASSERT_NE (adapter.fdo, nullptr);
    AudioAdapterInfo r = clientRecord();
    ASSERT_EQ (request (AudioSubDevice::kRegister, &r), STATUS_SUCCESS);
    ASSERT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_SUCCESS);
    ASSERT_NE (child->mpFile, nullptr);
    EXPECT_EQ (setChildPower (PowerDeviceD2), STATUS_SUCCESS);
    EXPECT_EQ (sim::reportedDevicePower (child->deviceObject()), PowerDeviceD3);
    EXPECT_EQ (child->mPoweredDown, 1);
    EXPECT_EQ (child->mStarted, 0);
    EXPECT_EQ (child->mpFile, nullptr);
    EXPECT_EQ (calls(), (std::vector<uint32_t> { AudioSubDevice::kCallStart, AudioSubDevice::kCallStop }));
    // The client stays registered; a powered-down child refuses requests until D0.
    EXPECT_EQ (child->mcAdapterInfo.mpContext, &adapter);
    EXPECT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (setChildPower (PowerDeviceD0), STATUS_SUCCESS);
    EXPECT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_SUCCESS);
    EXPECT_NE (child->mpFile, nullptr);
}

TEST_F (SysAudioChild, StreamRepairKeepsTheChildsFileOrAttachesItAgainWhenTheClientResumes)
{
    plug();
    ASSERT_NE (adapter.fdo, nullptr);
    AudioAdapterInfo r = clientRecord();
    ASSERT_EQ (request (AudioSubDevice::kRegister, &r), STATUS_SUCCESS);
    ASSERT_EQ (request (AudioSubDevice::kAttach, &r), STATUS_SUCCESS);
    serve (50);
    using C = AudioSubDevice::CallCode;
    const struct
    {
        int32_t answer;
        std::vector<uint32_t> calls;
        bool newFile;
    } cases[] = {
        { 0, { C::kCallStart, C::kCallResume }, false },
        { 1, { C::kCallStart, C::kCallResume, C::kCallResume, C::kCallStop, C::kCallStart }, true },
    };
    for (const auto& c : cases)
    {
        adapter.resumeAnswer = c.answer;
        QVDeviceFile* before = child->mpFile;
        ASSERT_NE (before, nullptr);
        kd->dispatchHandleStreamBroken();
        EXPECT_EQ (calls(), c.calls) << c.answer;
        EXPECT_TRUE (child->clientStarted()) << c.answer;
        ASSERT_NE (child->mpFile, nullptr) << c.answer;
        if (!c.newFile)
        {
            EXPECT_EQ (child->mpFile, before);
        }
        EXPECT_EQ (child->mpFile->lockedMemory(), child->mpSharedMemory) << c.answer;
        serve (50);
    }
    const int seen = adapter.notifications.load();
    serve (200);
    EXPECT_GT (adapter.notifications.load(), seen);
}
