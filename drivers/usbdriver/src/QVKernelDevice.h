// The WDM face of the driver for one attached USB device: the function device object's extension.
// It owns the device object (QVDevice), the work thread, the main thread and the device interface,
// counts its outstanding requests and handles Plug and Play and power.
#pragma once

#include "DispatchData.h"
#include "KeDeviceExtension.h"
#include "KernelThread.h"

#include "kernel/Wdm.h"
#include "usb/Usb.h"

#include <atomic>
#include <cstdint>

#include "zqcore/zqobject.h"

namespace Core
{
class ZqThread;
}
class QVDevice;
class QvDriverSM;
class AudioSubDevice;
class QVDeviceFile;
struct StreamFormat;
struct KeFile;
class UsbPipe;
struct MidiIrpPool;
class QVInterfaceDescriptor;
class QVConfigurationDescriptor;
class QVIsocRB;

// {F6960B6C-24CC-4323-881B-32364113ED92}: the interface clients enumerate and open.
extern const GUID GUID_TANDEMLINK_USB_INTERFACE;

// Work codes of the work thread. 2 to 6 restart or stop the stream; 1 cycles the port after a
// return to D0 (sent from the work thread at PASSIVE_LEVEL, never from the power completion).
constexpr uint8_t kWorkCyclePortAfterD0 = 1;
// Resets the control channel's halted input pipe and resubmits its transfers.
constexpr uint8_t kWorkResetAjInPipe = 2;

class QVKernelDevice
{
public:
    // The dispatch mutex; records the name of its holder for the log.
    struct Dispatch
    {
        KMUTEX mMutex;
        const char* volatile mpszLockedBy;
        QVKernelDevice* mpOwner;

        void init (QVKernelDevice* owner);
        void _acquire (const char* who);
        // Returns the outstanding count left after the release.
        int32_t _release (const char* who);
    };

    static NTSTATUS addDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice);

    NTSTATUS ProcessPnPIRP (DispatchData* data);
    NTSTATUS processPowerIrp (DispatchData* data);
    NTSTATUS onInternalIrp (DispatchData* data);
    NTSTATUS onCreate (PIO_STACK_LOCATION stack);
    NTSTATUS onClose (PIO_STACK_LOCATION stack);
    // Open kind by exact file name: 0 refused, 1 driver file, 2 "\IO_ASIO", 3 "\IO_SINGLE_INSTANCE",
    // 4 "\CONTROL", 5 "\FW_UPDATE".
    static int fileKindOf (PFILE_OBJECT file);
    QvDriverSM* driverSM() const { return mpDriverSM; }
    NTSTATUS onDeviceControl (DispatchData* data);
    // Generic request on a driver file: map the shared block or fetch the pending notification.
    NTSTATUS onGenericRequest (KeFile* file, const void* record, void* systemBuffer, PIRP irp);
    NTSTATUS onSysControl (DispatchData* data);

    NTSTATUS startDevice();
    NTSTATUS stopDevice();
    void surpriseRemovalPreparation();
    void enableDeviceInterface (bool enable, bool freeName);
    void queryControllerInterface();
    uint32_t getCurrentFrameNumber();
    bool canAcceptIoRequests() const;
    int32_t ioIncrement();
    int32_t ioDecrement();
    NTSTATUS cyclePort();
    void onThreadWork (uint8_t code);
    void dispatchHandleStreamBroken();
    void releaseMessageLoopThread();

    // Isochronous requests of the stream (QVKernelDeviceIsoc.cpp): each true once the request went to
    // the lower driver, pending or not, and its completion routine owns the block from then on (a
    // request failed at once has run it, and released the block, inside the call); false when nothing
    // was sent, and the caller releases the block.
    bool submitIsocInZandorix (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe);
    bool submitIsocIn (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe);
    bool submitFeedbackRequest (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe);
    bool submitKeepAlive (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe);
    bool submitIsocOut (QVIsocRB* block, uint32_t startFrame, uint32_t packets, const uint32_t* lengths, UsbPipe* pipe);
    bool submitIsocOutOnly (QVIsocRB* block, uint32_t startFrame, uint32_t packets, const uint32_t* lengths, UsbPipe* pipe);
    static NTSTATUS isocReadCompleteZandorix (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS isocReadCompleteRegular (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS isocReadFeedbackComplete (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS isocWriteCompleteKeepAlive (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS isocWriteComplete_CallbackBased (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS isocWriteComplete_Pure (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    // Work codes 3 to 7 and the streaming-done code.
    void onStreamWork (uint8_t code);
    void registerStreamingDoneWork (uint32_t code, const char* origin);
    // Queues a work code of the stream; dropped while the device cannot take requests (removal).
    bool queueStreamWork (uint8_t code, const char* origin);
    void onStreamingDone();
    uint32_t streamingDoneCode() const { return mStreamingDoneCode; }
    void blockMidiRequests();
    void unblockMidiRequests();
    NTSTATUS restartDevice();
    // Reads the device descriptor again: whether the device still answers.
    NTSTATUS queryDeviceDescriptor() { return readDeviceDescriptor(); }
    // Device controls 47, 51 and 59 to 62.
    NTSTATUS onLevelRequest (uint32_t n, KeFile* file, void* system, PIRP irp);
    void releaseLevelAttachments (KeFile* file);

private:
    bool sendIsoc (QVIsocRB* block, PIO_COMPLETION_ROUTINE routine, volatile uint32_t* pending);
    static void readComplete (PIRP irp, QVIsocRB* block, bool link);
    static void writeComplete (PIRP irp, QVIsocRB* block, bool pure);
    void restartAudioPipes();

public:
    // Class and vendor control requests on the default pipe.
    static constexpr uint8_t kRequestOut = 0x00, kRequestIn = 0x80;
    static constexpr uint8_t kRequestClass = 0x20, kRequestVendor = 0x40;
    static constexpr uint8_t kToDevice = 0, kToInterface = 1, kToEndpoint = 2, kToOther = 3;
    static constexpr ULONG kFirstConfigurationRead = 1033;
    // `length` holds the buffer's length and receives the bytes transferred (0 on failure). Retries
    // are clamped to 1..5 (tries = retries + 1). A halted request clears the device's halt once and
    // is not repeated.
    NTSTATUS deviceRequest (uint8_t direction, uint8_t type, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index, void* data,
                            ULONG* length, bool maySuspendStreaming, int32_t retries, bool ignoreHardwareFailure = false);
    // Zeroes the 256-byte buffer and fills it with the string's 8-bit text; succeeds also when the
    // device does not answer.
    NTSTATUS readStringDescriptor (uint8_t index, char* buffer);
    // The device strings and every configuration descriptor, handed to the device object.
    NTSTATUS readDescriptors();
    bool descriptorsRead() const { return m_bDescriptorsRead != 0; }
    // Chooses and selects the configuration and the audio alternates.
    NTSTATUS configureDevice (bool forDescriptorUpdate);
    // One interface of a configuration request: one of the device's roles ("current") or not.
    struct ConfigurationListEntry
    {
        QVInterfaceDescriptor* interface;
        bool current;
    };
    static constexpr int32_t kMaxConfigurationList = 20;
    NTSTATUS selectConfiguration (QVConfigurationDescriptor* configuration, const ConfigurationListEntry* list, int32_t count);
    void unconfigureDevice();
    // A standard SET_INTERFACE is not carried by deviceRequest (the alternates reach the device with
    // the select-configuration request); the pipe is prepared for the current rate or set to 0.
    void selectInterface (bool withAlternate, QVInterfaceDescriptor* interface, UsbPipe* pipe);
    NTSTATUS abortPipe (UsbPipe* pipe);
    NTSTATUS abortPipes();
    NTSTATUS getPortStatus (ULONG* flags);
    NTSTATUS resetPort();
    NTSTATUS resetAndConfigure();
    // Sets the rate on the first present pipe (isochronous, bulk, interrupt); true when the last
    // request succeeded (or the device takes none at that rate).
    bool setSampleFrequency (UsbPipe* isocPipe, UsbPipe* bulkPipe, UsbPipe* interruptPipe, uint32_t rate);
    // The device's rate in Hz, 0 on failure.
    uint32_t readClockFrequency (UsbPipe* isocPipe, UsbPipe* bulkPipe, UsbPipe* interruptPipe);
    // Stores the size as the pipe's transfer size; true.
    bool setPipeTransferSize (UsbPipe* pipe, uint32_t size);

    // Sends the request down and waits for it; the caller still owns and completes it.
    NTSTATUS forwardAndWait (PIRP irp, bool copyStackLocation);

    // Runs the final tear-down when `holder` released the last outstanding request of a removed
    // device; the device is freed afterwards. Called by the dispatch routines after their unlock.
    static void tearDownIfLast (const KeDispatchLock& holder, QVKernelDevice* kernelDevice);
    // The same for the device's own threads (work thread, service thread bank), which the tear-down
    // waits for: it then runs on a thread of its own.
    static void tearDownIfLastFromDeviceThread (const KeDispatchLock& holder, QVKernelDevice* kernelDevice);
    // Called once by the driver's entry; the unload waits for tear-downs still running on their threads.
    static void driverLoaded();
    static void waitForTearDowns();

    bool started() const { return __atomic_load_n (&m_bStarted, __ATOMIC_ACQUIRE) != 0; }
    bool removed() const { return m_bRemoved != 0; }
    bool powerDown() const { return m_bPowerDown != 0; }
    int32_t ioCount() const { return __atomic_load_n (&mIoCount, __ATOMIC_SEQ_CST); }
    uint32_t devicePowerState() const { return mDevicePowerState; }
    PDEVICE_OBJECT deviceObject() const { return mHeader.mpDeviceObject; }
    PDEVICE_OBJECT lowerDriver() const { return m_pLowerDriver; }
    QVDevice* device() const { return m_pcDevice; }
    KernelThread& workThread() { return mWorkThread; }
    bool highSpeed() const { return m_bHighSpeed != 0; }
    bool removePending() const { return m_bRemovePending != 0; }
    bool stopPending() const { return m_bStopPending != 0; }
    bool surpriseRemoved() const { return m_bSurpriseRemovalCalled != 0; }
    bool removing() const { return m_bRemoving != 0; }
    uint32_t driverSetupActive() const { return mDriverSetupActive; }
    uint32_t firmwareUpdaterOpen() const { return mFirmwareUpdaterOpen; }
    const USB_DEVICE_DESCRIPTOR& deviceDescriptor() const { return mDeviceDescriptor; }

    KeDeviceExtension mHeader;
    Dispatch mDispatch;

private:
    friend class KeDispatchLock;
    friend Core::Event* mainThreadStartedEvent (void* context);

    void initialize (PDRIVER_OBJECT driver, PDEVICE_OBJECT self, PDEVICE_OBJECT physicalDevice);
    void finalTearDown();
    static intptr_t mainThreadBody (void* context, Core::ZqThread* thread);
    NTSTATUS passDown (PIRP irp);
    NTSTATUS skipDown (PIRP irp);
    NTSTATUS complete (PIRP irp, NTSTATUS status);
    NTSTATUS removeDevice (DispatchData* data);
    NTSTATUS queryDeviceRelations (PIRP irp);
    NTSTATUS readDeviceDescriptor();
    NTSTATUS readConfigurationDescriptor (uint8_t index, uint8_t* buffer, ULONG* length);
    NTSTATUS portRequest (ULONG code, ULONG* flags);
    bool PwrSetDevicePowerState (uint32_t state);
    static NTSTATUS PwrPowerIrp_CompletionToD0 (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static void onSystemPowerIrpDone (PDEVICE_OBJECT device, UCHAR minor, POWER_STATE state, PVOID context, PIO_STATUS_BLOCK ioStatus);

    QvDriverSM* mpDriverSM = nullptr;
    // Open streaming and control handles, until the device object keeps its client files.
    int mStreamingFiles = 0;
    int mSingleInstanceFiles = 0;
    int mControlFiles = 0;
    Core::ZqThread* mpMainThread = nullptr;
    void* volatile mpMessageLoopThread = nullptr; // the main thread's kernel thread while its loop runs
    Core::Event mMainThreadStarted {};            // set once the main thread runs its loop (or gave up)
    uint64_t mHandleTable[32] = {};
    uint32_t mStreamingDoneCode = 0;
    const char* mpszStreamingDoneFrom = "";
    PDEVICE_OBJECT m_pLowerDriver = nullptr;
    QVDevice* m_pcDevice = nullptr;
    USB_BUS_INTERFACE_USBDI_V0 m_cBusInterface0 {};
    USB_BUS_INTERFACE_USBDI_V1 m_cBusInterface1 {};
    uint8_t m_bHighSpeed = 0;
    PMDL mpLockMdl = nullptr;
    PDRIVER_OBJECT mpDriverObject = nullptr;
    PDEVICE_OBJECT mpPhysicalDeviceObject = nullptr;
    uint8_t m_bSurpriseRemovalCalled = 0;
    uint8_t m_bDescriptorsRead = 0;
    uint8_t m_bStarted = 0;
    uint8_t m_bRemoved = 0;
    uint8_t m_bRemoving = 0;
    uint8_t m_bPowerDown = 0;
    volatile int32_t mIoCount = 0;
    KEVENT mStopEvent {};
    KEVENT mRemoveEvent {};
    uint8_t m_bRemovePending = 0;
    uint8_t m_bStopPending = 0;
    volatile uint32_t mDevicePowerState = 0;
    PIRP volatile mpPendingSystemPowerIrp = nullptr;
    UNICODE_STRING mDeviceLinkUnicodeString {};
    volatile int32_t mMMEActionLock = 0;
    void* mpAudioSubDevices[16] = {};
    void* m_pMidiDeviceSubDev = nullptr;
    alignas (8) uint8_t mMidiLink[128] = {};
    // Input deliveries inside the bound MIDI driver's entries; its unbind waits for them to leave.
    std::atomic<int32_t> mMidiInCalls { 0 };
    KernelThread mWorkThread;
    uint32_t mFirmwareUpdaterOpen = 0;
    uint32_t mDriverSetupActive = 0;
    // Set by the removal under the lock; the request that releases the last count tears down.
    volatile int32_t mTearDownDue = 0;
    USB_DEVICE_DESCRIPTOR mDeviceDescriptor {};

public:
    // The MIDI driver's link (QVKernelDeviceMidi.cpp) ------------------------------------------------
    // Input entries: each calls the bound MIDI driver's routine, nothing while none is bound.
    void midiInRaw (const uint8_t* buffer, uint32_t length);
    void midiInM4M4C1 (const uint8_t* buffer);
    void midiInM4C1 (const uint8_t* buffer);
    void midiInM1C1 (const uint8_t* buffer);
    void midiInM2 (const uint8_t* buffer);
    static uint32_t _MIDICallFunction_Dpc (void* context, uint32_t type, uint32_t argument, void* pointer);
    static uint32_t _MIDICallFunction_Std (void* context, uint32_t type, uint32_t argument, void* pointer);
    // The notification entry of the bound MIDI driver (1 detach, 2 configured, 3 about to unconfigure).
    void notifyMidi (uint32_t code);
    void notifyMidiDetach() { notifyMidi (1); }
    bool midiBound() const;
    // The bind request of the MIDI child: checks the record, fills this driver's fields, keeps a copy.
    NTSTATUS bindMidi (void* record);
    // The copy of the bound record (zero while unbound).
    const uint8_t* midiLink() const { return mMidiLink; }
    PDEVICE_OBJECT physicalDevice() const { return mpPhysicalDeviceObject; }
    PDRIVER_OBJECT driverObject() const { return mpDriverObject; }
    uint64_t* handleTable() { return mHandleTable; }
    void fillMidiHandleTable();
    void clearMidiHandleTable();
    void* midiSubDevice() const { return m_pMidiDeviceSubDev; }
    void setMidiSubDevice (void* child) { m_pMidiDeviceSubDev = child; }
    // The request pool of the MIDI child's forwarded transfers (PASSIVE_LEVEL).
    void createMidiIrpPool (uint32_t count);
    void cancelMidiIrps();
    void freeMidiIrpPool();
    MidiIrpPool* mIrpPool = nullptr;
    // The system audio children (QVKernelDeviceSysAudio.cpp) ------------------------------------------
    bool isSubDevice (const void* child) const;
    // Serialises attach, format change and detach of the system audio clients.
    volatile int32_t& mmeActionLock() { return mMMEActionLock; }
    void createAudioSubDevices();
    void termAudioSubDevices();
    bool attachAudioSubDevice (AudioSubDevice* child, StreamFormat* format);
    bool changeConfigWDM (AudioSubDevice* child, StreamFormat* format);
    // After a stream repair: detaches the children's clients and attaches them again.
    void resumeAudioSubDevices();
    // The client file of the child in slot 0 (kept attached through a repair).
    QVDeviceFile* audioSubDeviceFile() const;
    // At DISPATCH_LEVEL after new input: the started children's notification routines; true when one ran.
    bool dpcNotifyAudioSubDevices();
    void* audioSubDevice (int slot) const { return slot >= 0 && slot < 16 ? mpAudioSubDevices[slot] : nullptr; }
    // Start step 9: the MIDI child when the device has a MIDI interface.
    void createChildren();
    void termChildren();
};

// The driver-wide service key path given to DriverEntry (UTF-16, zero-terminated).
PCWSTR serviceKeyPath();

// Test seam: the body of the kernel device's main thread (null: the real one). A body must set
// mainThreadStartedEvent(context) once it runs (or gives up on) its message loop.
using MainThreadBody = intptr_t (*) (void* context, Core::ZqThread* thread);
void setMainThreadBodyForTests (MainThreadBody body);
Core::Event* mainThreadStartedEvent (void* context);
