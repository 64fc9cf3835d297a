// Driver and device objects, I/O request packets, Plug and Play, power and device interfaces of the
// simulated WDM kernel.
#pragma once

#include "kernel/Ke.h"
#include "kernel/Mm.h"

// Lays out the records that drivers and the simulated I/O manager share, and declares the calls
// that work on them. A request travels down a chain of attached devices as an IRP carrying an
// array of stack locations, one slot per driver. Each driver reads its current slot, then either
// completes the packet or prepares the slot below and passes the packet on. The current position
// is held in the packet itself, so the inline helpers are plain pointer steps and field writes
// without locks or bounds checks, and their order relative to IoCallDriver matters.
struct DEVICE_OBJECT;
struct DRIVER_OBJECT;
struct IRP;
struct FILE_OBJECT;
using PDEVICE_OBJECT = DEVICE_OBJECT*;
using PDRIVER_OBJECT = DRIVER_OBJECT*;
using PIRP = IRP*;
using PFILE_OBJECT = FILE_OBJECT*;

// Major functions -------------------------------------------------------------------------------
constexpr UCHAR IRP_MJ_CREATE = 0x00;
constexpr UCHAR IRP_MJ_CLOSE = 0x02;
constexpr UCHAR IRP_MJ_READ = 0x03;
constexpr UCHAR IRP_MJ_WRITE = 0x04;
constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
constexpr UCHAR IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F;
constexpr UCHAR IRP_MJ_SHUTDOWN = 0x10;
constexpr UCHAR IRP_MJ_CLEANUP = 0x12;
constexpr UCHAR IRP_MJ_POWER = 0x16;
constexpr UCHAR IRP_MJ_SYSTEM_CONTROL = 0x17;
constexpr UCHAR IRP_MJ_PNP = 0x1B;
// Equal to IRP_MJ_PNP, the highest major code, and used to size DRIVER_OBJECT::MajorFunction: 0x1B
// + 1 gives 28 entries.
constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1B;

// Plug and Play minor functions.
constexpr UCHAR IRP_MN_START_DEVICE = 0x00;
constexpr UCHAR IRP_MN_QUERY_REMOVE_DEVICE = 0x01;
constexpr UCHAR IRP_MN_REMOVE_DEVICE = 0x02;
constexpr UCHAR IRP_MN_CANCEL_REMOVE_DEVICE = 0x03;
constexpr UCHAR IRP_MN_STOP_DEVICE = 0x04;
constexpr UCHAR IRP_MN_QUERY_STOP_DEVICE = 0x05;
constexpr UCHAR IRP_MN_CANCEL_STOP_DEVICE = 0x06;
constexpr UCHAR IRP_MN_QUERY_DEVICE_RELATIONS = 0x07;
constexpr UCHAR IRP_MN_QUERY_INTERFACE = 0x08;
constexpr UCHAR IRP_MN_QUERY_CAPABILITIES = 0x09;
constexpr UCHAR IRP_MN_QUERY_RESOURCES = 0x0A;
constexpr UCHAR IRP_MN_QUERY_RESOURCE_REQUIREMENTS = 0x0B;
constexpr UCHAR IRP_MN_QUERY_DEVICE_TEXT = 0x0C;
constexpr UCHAR IRP_MN_FILTER_RESOURCE_REQUIREMENTS = 0x0D;
constexpr UCHAR IRP_MN_READ_CONFIG = 0x0F;
constexpr UCHAR IRP_MN_WRITE_CONFIG = 0x10;
constexpr UCHAR IRP_MN_EJECT = 0x11;
constexpr UCHAR IRP_MN_SET_LOCK = 0x12;
constexpr UCHAR IRP_MN_QUERY_ID = 0x13;
constexpr UCHAR IRP_MN_QUERY_PNP_DEVICE_STATE = 0x14;
constexpr UCHAR IRP_MN_QUERY_BUS_INFORMATION = 0x15;
constexpr UCHAR IRP_MN_DEVICE_USAGE_NOTIFICATION = 0x16;
constexpr UCHAR IRP_MN_SURPRISE_REMOVAL = 0x17;
constexpr UCHAR IRP_MN_QUERY_LEGACY_BUS_INFORMATION = 0x18;
constexpr UCHAR IRP_MN_DEVICE_ENUMERATED = 0x19;

// Power minor functions.
constexpr UCHAR IRP_MN_WAIT_WAKE = 0x00;
// Power minor codes reuse the Plug and Play numbers: 0x02 is IRP_MN_SET_POWER here but
// IRP_MN_REMOVE_DEVICE under IRP_MJ_PNP. Test the major function before the minor one.
constexpr UCHAR IRP_MN_POWER_SEQUENCE = 0x01;
constexpr UCHAR IRP_MN_SET_POWER = 0x02;
constexpr UCHAR IRP_MN_QUERY_POWER = 0x03;

// Device types and flags.
using DEVICE_TYPE = ULONG;
constexpr DEVICE_TYPE FILE_DEVICE_BUS_EXTENDER = 0x2A;
constexpr DEVICE_TYPE FILE_DEVICE_UNKNOWN = 0x22;
// Under WDM rules this flag makes reads and writes use AssociatedIrp.SystemBuffer, while
// DO_DIRECT_IO makes them use MdlAddress. Control requests ignore both and follow the method bits
// of their control code.
constexpr ULONG DO_BUFFERED_IO = 0x00000004;
constexpr ULONG DO_DIRECT_IO = 0x00000010;
// By WDM convention a driver clears this bit on the device it creates in AddDevice once the device
// is ready for requests.
constexpr ULONG DO_DEVICE_INITIALIZING = 0x00000080;
constexpr ULONG DO_POWER_PAGABLE = 0x00002000;
// Belongs in the characteristics argument of IoCreateDevice, not in DEVICE_OBJECT::Flags like the
// DO_ values above.
constexpr ULONG FILE_DEVICE_SECURE_OPEN = 0x00000100;

// Control codes.
constexpr ULONG METHOD_BUFFERED = 0;
constexpr ULONG METHOD_IN_DIRECT = 1;
constexpr ULONG METHOD_OUT_DIRECT = 2;
constexpr ULONG METHOD_NEITHER = 3;
constexpr ULONG FILE_ANY_ACCESS = 0;
// Packs the method into bits 0-1, the function into bits 2-13, the access into bits 14-15 and the
// device type from bit 16 up. For example, type 0x22, function 0x800, METHOD_BUFFERED and
// FILE_ANY_ACCESS give 0x220000 | 0x2000 = 0x222000. Nothing is masked, so a function above 0xFFF
// would spill into the access bits.
constexpr ULONG CTL_CODE (ULONG deviceType, ULONG function, ULONG method, ULONG access)
{
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

using CCHAR = char;

struct IO_STATUS_BLOCK
{
    // Status and Pointer share storage, so writing one overwrites the other.
    union
    {
        NTSTATUS Status;
        PVOID Pointer;
    };
    ULONG_PTR Information;
};
using PIO_STATUS_BLOCK = IO_STATUS_BLOCK*;

struct GUID
{
    ULONG Data1;
    USHORT Data2;
    USHORT Data3;
    UCHAR Data4[8];
};
// A bytewise comparison is valid because the fields of 4, 2, 2 and 8 bytes leave no padding whose
// content could differ.
inline bool operator== (const GUID& a, const GUID& b) { return __builtin_memcmp (&a, &b, sizeof (GUID)) == 0; }
using LPGUID = GUID*;
using LPCGUID = const GUID*;

// Power ------------------------------------------------------------------------------------------
enum SYSTEM_POWER_STATE
{
    PowerSystemUnspecified = 0,
    PowerSystemWorking = 1,
    PowerSystemSleeping1 = 2,
    PowerSystemSleeping2 = 3,
    PowerSystemSleeping3 = 4,
    PowerSystemHibernate = 5,
    PowerSystemShutdown = 6,
};
// Each enumerator is one higher than its D number, since 0 means unspecified: D3 is stored as 4. A
// larger value is a deeper sleep, so comparisons with < and > order the states by depth.
enum DEVICE_POWER_STATE
{
    PowerDeviceUnspecified = 0,
    PowerDeviceD0 = 1,
    PowerDeviceD1 = 2,
    PowerDeviceD2 = 3,
    PowerDeviceD3 = 4,
};
enum POWER_STATE_TYPE
{
    SystemPowerState = 0,
    DevicePowerState = 1
};
// Carries no tag of its own. The POWER_STATE_TYPE passed alongside it tells which member is valid;
// the number 1 means PowerSystemWorking in one reading and PowerDeviceD0 in the other.
union POWER_STATE
{
    SYSTEM_POWER_STATE SystemState;
    DEVICE_POWER_STATE DeviceState;
};
enum POWER_ACTION
{
    PowerActionNone = 0,
    PowerActionSleep = 2,
    PowerActionHibernate = 3,
    PowerActionShutdown = 4
};

// Plug and Play records ---------------------------------------------------------------------------
enum DEVICE_RELATION_TYPE
{
    BusRelations = 0,
    EjectionRelations = 1,
    PowerRelations = 2,
    RemovalRelations = 3,
    TargetDeviceRelation = 4,
};
// Variable-length record: Objects is declared with one element but holds Count of them. A block
// for three devices needs sizeof (DEVICE_RELATIONS) plus two more pointers.
struct DEVICE_RELATIONS
{
    ULONG Count;
    PDEVICE_OBJECT Objects[1];
};
using PDEVICE_RELATIONS = DEVICE_RELATIONS*;

// In WDM the hardware and compatible ID answers are lists of null-terminated strings closed by an
// extra null, while the device and instance IDs are single strings.
enum BUS_QUERY_ID_TYPE
{
    BusQueryDeviceID = 0,
    BusQueryHardwareIDs = 1,
    BusQueryCompatibleIDs = 2,
    BusQueryInstanceID = 3,
    BusQueryDeviceSerialNumber = 4,
    BusQueryContainerID = 5,
};
enum DEVICE_TEXT_TYPE
{
    DeviceTextDescription = 0,
    DeviceTextLocationInformation = 1
};

struct DEVICE_CAPABILITIES
{
    USHORT Size;
    USHORT Version;
    // The ten flags and the 22 reserved bits fill exactly 32 bits; a new flag must take its bit
    // from Reserved to keep the later fields in place.
    ULONG DeviceD1 : 1;
    ULONG DeviceD2 : 1;
    ULONG LockSupported : 1;
    ULONG EjectSupported : 1;
    ULONG Removable : 1;
    ULONG DockDevice : 1;
    ULONG UniqueID : 1;
    ULONG SilentInstall : 1;
    ULONG RawDeviceOK : 1;
    ULONG SurpriseRemovalOK : 1;
    ULONG Reserved : 22;
    ULONG Address;
    ULONG UINumber;
    // Indexed by SYSTEM_POWER_STATE, whose values 0 to 6 need seven entries; each entry names the
    // device state that goes with that system state.
    DEVICE_POWER_STATE DeviceState[7];
    SYSTEM_POWER_STATE SystemWake;
    DEVICE_POWER_STATE DeviceWake;
    ULONG D1Latency;
    ULONG D2Latency;
    ULONG D3Latency;
};
using PDEVICE_CAPABILITIES = DEVICE_CAPABILITIES*;

using PINTERFACE_REFERENCE = void (*) (PVOID context);
using PINTERFACE_DEREFERENCE = void (*) (PVOID context);
// Common head of the interfaces exchanged through IRP_MN_QUERY_INTERFACE. A specific interface
// begins with these same fields and appends its functions; Context is the argument for both
// reference callbacks.
struct INTERFACE
{
    USHORT Size;
    USHORT Version;
    PVOID Context;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_DEREFERENCE InterfaceDereference;
};
using PINTERFACE = INTERFACE*;

// Stack locations ----------------------------------------------------------------------------------
using PIO_COMPLETION_ROUTINE = NTSTATUS (*) (PDEVICE_OBJECT device, PIRP irp, PVOID context);
// These four bits live in IO_STACK_LOCATION::Control. The pending bit is set by IoMarkIrpPending,
// the three invoke bits by IoSetCompletionRoutine.
constexpr UCHAR SL_PENDING_RETURNED = 0x01;
constexpr UCHAR SL_INVOKE_ON_CANCEL = 0x20;
constexpr UCHAR SL_INVOKE_ON_SUCCESS = 0x40;
constexpr UCHAR SL_INVOKE_ON_ERROR = 0x80;

struct IO_STACK_LOCATION
{
    UCHAR MajorFunction;
    UCHAR MinorFunction;
    UCHAR Flags;
    UCHAR Control;
    // All parameter sets overlap, so MajorFunction, and for Plug and Play also MinorFunction,
    // decides which one may be read. Filling in one set destroys the others.
    union
    {
        struct
        {
            PVOID SecurityContext;
            ULONG Options;
            USHORT FileAttributes;
            USHORT ShareAccess;
            ULONG EaLength;
        } Create;
        struct
        {
            ULONG Length;
            ULONG Key;
            LONGLONG ByteOffset;
        } Read;
        struct
        {
            ULONG Length;
            ULONG Key;
            LONGLONG ByteOffset;
        } Write;
        struct
        {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG IoControlCode;
            // Holds the caller's input pointer for METHOD_NEITHER requests; the other methods
            // deliver input through the system buffer.
            PVOID Type3InputBuffer;
        } DeviceIoControl;
        struct
        {
            PVOID Argument1;
            PVOID Argument2;
            PVOID Argument3;
            PVOID Argument4;
        } Others;
        struct
        {
            DEVICE_RELATION_TYPE Type;
        } QueryDeviceRelations;
        struct
        {
            const GUID* InterfaceType;
            USHORT Size;
            USHORT Version;
            PINTERFACE Interface;
            PVOID InterfaceSpecificData;
        } QueryInterface;
        struct
        {
            PDEVICE_CAPABILITIES Capabilities;
        } DeviceCapabilities;
        struct
        {
            BUS_QUERY_ID_TYPE IdType;
        } QueryId;
        struct
        {
            DEVICE_TEXT_TYPE DeviceTextType;
            ULONG LocaleId;
        } QueryDeviceText;
        struct
        {
            ULONG SystemContext;
            POWER_STATE_TYPE Type;
            POWER_STATE State;
            POWER_ACTION ShutdownType;
        } Power;
    } Parameters;
    PDEVICE_OBJECT DeviceObject;
    PFILE_OBJECT FileObject;
    // Set by the driver above the one that owns this slot, because IoSetCompletionRoutine writes
    // into the next location. Context belongs to that upper driver too.
    PIO_COMPLETION_ROUTINE CompletionRoutine;
    PVOID Context;
};
using PIO_STACK_LOCATION = IO_STACK_LOCATION*;

using PDRIVER_CANCEL = void (*) (PDEVICE_OBJECT device, PIRP irp);

namespace kernel
{
// A BOOLEAN field that one thread sets while others read it (IRP::Cancel): every read and write of it
// is atomic. Same size and layout as BOOLEAN, and trivial, so a packet is still cleared by memset.
struct AtomicBoolean
{
    // Go through the operators rather than this member; a direct access would bypass the atomic
    // load and store.
    BOOLEAN value;
    operator BOOLEAN() const { return __atomic_load_n (&value, __ATOMIC_SEQ_CST); }
    AtomicBoolean& operator= (BOOLEAN v)
    {
        __atomic_store_n (&value, v, __ATOMIC_SEQ_CST);
        return *this;
    }
};
// Guards the claim that this type can stand in for a BOOLEAN in IRP without moving the fields
// after it.
static_assert (sizeof (AtomicBoolean) == sizeof (BOOLEAN) && alignof (AtomicBoolean) == alignof (BOOLEAN));
} // namespace kernel

struct IRP
{
    USHORT Type;
    USHORT Size;
    PMDL MdlAddress;
    ULONG Flags;
    // SystemBuffer and MasterIrp share storage; for a buffered control request the same
    // SystemBuffer serves as input and output, so input must be read before output is written over
    // it.
    union
    {
        PIRP MasterIrp;
        PVOID SystemBuffer;
    } AssociatedIrp;
    IO_STATUS_BLOCK IoStatus;
    KPROCESSOR_MODE RequestorMode;
    BOOLEAN PendingReturned;
    CHAR StackCount;
    // Moves in step with Tail.Overlay.CurrentStackLocation. Code that changes one must change the
    // other, as IoSkipCurrentIrpStackLocation does.
    CHAR CurrentLocation;
    kernel::AtomicBoolean Cancel; // set by IoCancelIrp while the packet's drivers read it
    KIRQL CancelIrql;
    PIO_STATUS_BLOCK UserIosb;
    PKEVENT UserEvent;
    // The pointer itself is volatile, since cancellation can take it from another thread. Change
    // it through IoSetCancelRoutine rather than by assignment.
    volatile PDRIVER_CANCEL CancelRoutine;
    PVOID UserBuffer;
    struct
    {
        struct
        {
            PVOID DriverContext[4];
            PKTHREAD Thread;
            LIST_ENTRY ListEntry;
            PIO_STACK_LOCATION CurrentStackLocation;
            PFILE_OBJECT OriginalFileObject;
        } Overlay;
    } Tail;
    // Simulation bookkeeping: the stack locations follow the packet in the same block.
    bool allocatedByIo;
    bool buildFreesOnCompletion;
    bool completedToOwner; // completion reached the owner and the packet was not sent again since
    IO_STACK_LOCATION* stack;
};

struct FILE_OBJECT
{
    USHORT Type;
    USHORT Size;
    PDEVICE_OBJECT DeviceObject;
    PVOID FsContext;
    PVOID FsContext2;
    UNICODE_STRING FileName;
    ULONG Flags;
};

struct DEVICE_OBJECT
{
    USHORT Type;
    USHORT Size;
    LONG ReferenceCount;
    PDRIVER_OBJECT DriverObject;
    PDEVICE_OBJECT NextDevice;
    // In WDM this points up to the device attached on top of this one, whereas NextDevice links
    // the devices created by the same driver.
    PDEVICE_OBJECT AttachedDevice;
    PIRP CurrentIrp;
    ULONG Flags;
    ULONG Characteristics;
    PVOID DeviceExtension;
    DEVICE_TYPE DeviceType;
    // Number of stack locations a packet needs to pass from this device to the bottom of its
    // stack; pass it to IoAllocateIrp when sending a request here.
    CHAR StackSize;
    ULONG AlignmentRequirement;
    // Simulation bookkeeping.
    PDEVICE_OBJECT attachedTo;
    bool deletePending;
};

using PDRIVER_ADD_DEVICE = NTSTATUS (*) (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice);
using PDRIVER_DISPATCH = NTSTATUS (*) (PDEVICE_OBJECT device, PIRP irp);
using PDRIVER_UNLOAD = void (*) (PDRIVER_OBJECT driver);
using PDRIVER_INITIALIZE = NTSTATUS (*) (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

struct DRIVER_EXTENSION
{
    PDRIVER_OBJECT DriverObject;
    PDRIVER_ADD_DEVICE AddDevice;
    ULONG Count;
    UNICODE_STRING ServiceKeyName;
};

struct DRIVER_OBJECT
{
    USHORT Type;
    USHORT Size;
    PDEVICE_OBJECT DeviceObject;
    ULONG Flags;
    DRIVER_EXTENSION* DriverExtension;
    UNICODE_STRING DriverName;
    PDRIVER_UNLOAD DriverUnload;
    // Indexed directly by the IRP_MJ_ code of a request.
    PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1];
};

// Stack-location helpers -------------------------------------------------------------------------
inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation (PIRP irp) { return irp->Tail.Overlay.CurrentStackLocation; }
// Slots are used from high addresses to low, so the next driver's slot is one element below. There
// is no check for the last slot: the lowest driver must not call this or the helpers built on it.
inline PIO_STACK_LOCATION IoGetNextIrpStackLocation (PIRP irp) { return irp->Tail.Overlay.CurrentStackLocation - 1; }
// Steps back up one slot to offset the step down that IoCallDriver makes, so the lower driver sees
// this driver's own slot: from location 2 to 3, then back to 2. Do not call IoSetCompletionRoutine
// afterwards, as the next slot is then this driver's own and the upper driver's routine would be
// overwritten.
inline void IoSkipCurrentIrpStackLocation (PIRP irp)
{
    irp->CurrentLocation++;
    irp->Tail.Overlay.CurrentStackLocation++;
}
inline void IoCopyCurrentIrpStackLocationToNext (PIRP irp)
{
    PIO_STACK_LOCATION cur = IoGetCurrentIrpStackLocation (irp), next = IoGetNextIrpStackLocation (irp);
    *next = *cur;
    // The copied routine and context belong to the driver above; left in place, that routine could
    // run once for each of the two slots.
    next->CompletionRoutine = nullptr;
    next->Context = nullptr;
    // Drops the copied invoke bits and pending bit, which describe the upper slot only.
    next->Control = 0;
}
// Call this after IoCopyCurrentIrpStackLocationToNext, which clears the routine, and before
// IoCallDriver.
inline void IoSetCompletionRoutine (PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN onSuccess, BOOLEAN onError,
                                    BOOLEAN onCancel)
{
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->CompletionRoutine = routine;
    next->Context = context;
    // Assigns rather than merges, replacing earlier control bits. All three conditions true give
    // 0x40 | 0x80 | 0x20 = 0xE0; all false give 0, and no outcome then selects the routine.
    next->Control =
        UCHAR ((onSuccess ? SL_INVOKE_ON_SUCCESS : 0) | (onError ? SL_INVOKE_ON_ERROR : 0) | (onCancel ? SL_INVOKE_ON_CANCEL : 0));
}
// Marks the current slot, so call it before the packet can be completed elsewhere. A dispatch
// routine that marks a packet pending must return STATUS_PENDING.
inline void IoMarkIrpPending (PIRP irp) { IoGetCurrentIrpStackLocation (irp)->Control |= SL_PENDING_RETURNED; }

constexpr CHAR IO_NO_INCREMENT = 0;
constexpr CHAR IO_SOUND_INCREMENT = 8;

// IRPs ----------------------------------------------------------------------------------------------
PIRP IoAllocateIrp (CCHAR stackSize, BOOLEAN chargeQuota);
void IoFreeIrp (PIRP irp);
void IoReuseIrp (PIRP irp, NTSTATUS status);
// Prepares memory the caller supplies; packetSize must cover the packet and its trailing stack
// locations, which is the size IoSizeOfIrp reports.
void IoInitializeIrp (PIRP irp, USHORT packetSize, CCHAR stackSize);
USHORT IoSizeOfIrp (CCHAR stackSize);
// A device-control request for the top of `device`'s stack. The I/O manager frees it after completion,
// sets `event` and copies the status into `ioStatus`.
PIRP IoBuildDeviceIoControlRequest (ULONG ioControlCode, PDEVICE_OBJECT device, PVOID inputBuffer, ULONG inputLength, PVOID outputBuffer,
                                    ULONG outputLength, BOOLEAN internalDeviceIoControl, PKEVENT event, PIO_STATUS_BLOCK ioStatus);
// Ownership passes to the lower driver. The packet may already be completed and freed on return,
// so use the returned status rather than reading the packet.
NTSTATUS IofCallDriver (PDEVICE_OBJECT device, PIRP irp);
inline NTSTATUS IoCallDriver (PDEVICE_OBJECT device, PIRP irp) { return IofCallDriver (device, irp); }
// Fill in IoStatus first. The caller must not touch the packet after this call, since completion
// may free it.
void IofCompleteRequest (PIRP irp, CCHAR priorityBoost);
inline void IoCompleteRequest (PIRP irp, CCHAR priorityBoost) { IofCompleteRequest (irp, priorityBoost); }
BOOLEAN IoCancelIrp (PIRP irp);
// Exchanges the routine and returns the previous one. When clearing it, a null result means that
// cancellation already took a routine set earlier, so the cancel routine will complete the packet.
PDRIVER_CANCEL IoSetCancelRoutine (PIRP irp, PDRIVER_CANCEL routine);
void IoAcquireCancelSpinLock (PKIRQL irql);
void IoReleaseCancelSpinLock (KIRQL irql);

// Devices -------------------------------------------------------------------------------------------
NTSTATUS IoCreateDevice (PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING name, DEVICE_TYPE type, ULONG characteristics,
                         BOOLEAN exclusive, PDEVICE_OBJECT* device);
void IoDeleteDevice (PDEVICE_OBJECT device);
// Returns the device that was topmost before the attach, which can differ from target. Keep it as
// the destination for IoCallDriver.
PDEVICE_OBJECT IoAttachDeviceToDeviceStack (PDEVICE_OBJECT source, PDEVICE_OBJECT target);
// Takes the lower device returned by the attach, not the caller's own device.
void IoDetachDevice (PDEVICE_OBJECT target);
// The returned top device carries a reference that the caller must release.
PDEVICE_OBJECT IoGetAttachedDeviceReference (PDEVICE_OBJECT device);
void IoInvalidateDeviceRelations (PDEVICE_OBJECT device, DEVICE_RELATION_TYPE type);

// Device interfaces: a driver registers an interface class on its physical device and enables it;
// enabled interfaces are what user-mode clients enumerate and open.
NTSTATUS IoRegisterDeviceInterface (PDEVICE_OBJECT physicalDevice, const GUID* interfaceClass, PUNICODE_STRING referenceString,
                                    PUNICODE_STRING symbolicLinkName);
NTSTATUS IoSetDeviceInterfaceState (PUNICODE_STRING symbolicLinkName, BOOLEAN enable);

// Power -------------------------------------------------------------------------------------------
using PREQUEST_POWER_COMPLETE = void (*) (PDEVICE_OBJECT device, UCHAR minorFunction, POWER_STATE state, PVOID context,
                                          PIO_STATUS_BLOCK ioStatus);
// In the WDM versions that need it, this is called while the current slot is still the caller's,
// before the packet is skipped, copied down or completed.
void PoStartNextPowerIrp (PIRP irp);
NTSTATUS PoCallDriver (PDEVICE_OBJECT device, PIRP irp);
POWER_STATE PoSetPowerState (PDEVICE_OBJECT device, POWER_STATE_TYPE type, POWER_STATE state);
NTSTATUS PoRequestPowerIrp (PDEVICE_OBJECT device, UCHAR minorFunction, POWER_STATE state, PREQUEST_POWER_COMPLETE completion,
                            PVOID context, PIRP* irp);
