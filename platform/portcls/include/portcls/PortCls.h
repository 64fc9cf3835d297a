// The port class library's DirectMusic stream side, as the MIDI driver's miniport and streams use it:
// the kernel-mode IUnknown (NTSTATUS results), IMXF and its allocator, the master clock, service
// groups, the DirectMusic port's notification and the kernel event record.
#pragma once

#include "kernel/Wdm.h"

namespace portcls
{
// Kernel-mode IUnknown: QueryInterface answers an NTSTATUS. Objects count their references and
// delete themselves when the count reaches zero.
struct IUnknown
{
    virtual NTSTATUS QueryInterface (const GUID& iid, PVOID* object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
extern const GUID IID_IUnknown;
} // namespace portcls

using PUNKNOWN = portcls::IUnknown*;
using BYTE = uint8_t;
using PBYTE = BYTE*;
using REFERENCE_TIME = LONGLONG;

extern const GUID IID_IMXF;
extern const GUID IID_IAllocatorMXF;
extern const GUID IID_IMasterClock;
extern const GUID IID_IServiceSink;
extern const GUID IID_IServiceGroup;
extern const GUID IID_IPortDMus;

enum KSSTATE : int32_t
{
    KSSTATE_STOP = 0,
    KSSTATE_ACQUIRE = 1,
    KSSTATE_PAUSE = 2,
    KSSTATE_RUN = 3
};

constexpr USHORT DMUS_KEF_EVENT_COMPLETE = 0x0000;
constexpr USHORT DMUS_KEF_EVENT_INCOMPLETE = 0x0001;
constexpr USHORT DMUS_KEF_PACKAGE_EVENT = 0x0002;

// One MIDI event. Its bytes are inline in abData when cbEvent is at most sizeof (PBYTE), else in the
// allocator's buffer at pbData; a package event carries a chain of events in pPackageEvt.
struct DMUS_KERNEL_EVENT
{
    BYTE bReserved;
    BYTE cbStruct;
    USHORT cbEvent;
    USHORT usChannelGroup;
    USHORT usFlags;
    REFERENCE_TIME ullPresTime100ns;
    ULONGLONG ullBytePosition;
    DMUS_KERNEL_EVENT* pNextEvt;
    union
    {
        BYTE abData[sizeof (PBYTE)];
        PBYTE pbData;
        DMUS_KERNEL_EVENT* pPackageEvt;
    } uData;
};
using PDMUS_KERNEL_EVENT = DMUS_KERNEL_EVENT*;

constexpr bool eventDataIsInline (const DMUS_KERNEL_EVENT& e) { return e.cbEvent <= sizeof (PBYTE); }

struct IMXF : portcls::IUnknown
{
    virtual NTSTATUS SetState (KSSTATE state) = 0;
    virtual NTSTATUS PutMessage (PDMUS_KERNEL_EVENT event) = 0;
    virtual NTSTATUS ConnectOutput (IMXF* sink) = 0;
    virtual NTSTATUS DisconnectOutput (IMXF* sink) = 0;
};
using PMXF = IMXF*;

// Hands out events (GetMessage) and buffers for long events; PutMessage takes back a chain of events
// with their buffers and packaged chains.
struct IAllocatorMXF : IMXF
{
    virtual NTSTATUS GetMessage (PDMUS_KERNEL_EVENT* event) = 0;
    virtual USHORT GetBufferSize() = 0;
    virtual NTSTATUS GetBuffer (PBYTE* buffer) = 0;
    virtual NTSTATUS PutBuffer (PBYTE buffer) = 0;
};
using PALLOCATORMXF = IAllocatorMXF*;

struct IMasterClock : portcls::IUnknown
{
    virtual NTSTATUS GetTime (REFERENCE_TIME* time) = 0;
};
using PMASTERCLOCK = IMasterClock*;

struct IServiceSink : portcls::IUnknown
{
    virtual void RequestService() = 0;
};
using PSERVICESINK = IServiceSink*;

struct IServiceGroup : IServiceSink
{
    virtual NTSTATUS AddMember (PSERVICESINK sink) = 0;
    virtual void RemoveMember (PSERVICESINK sink) = 0;
    virtual void SupportDelayedService() = 0;
    virtual void RequestDelayedService (ULONGLONG delay100ns) = 0;
    virtual void CancelDelayedService() = 0;
};
using PSERVICEGROUP = IServiceGroup*;

// The DirectMusic port as its miniport and streams see it.
struct IPortDMus : portcls::IUnknown
{
    // Asks the port to service the group: it then reads the capture streams (PutMessage(nullptr)).
    virtual void Notify (PSERVICEGROUP group) = 0;
    virtual void RegisterServiceGroup (PSERVICEGROUP group) = 0;
};
using PPORTDMUS = IPortDMus*;

// A new service group with one reference; `outer` is not supported and must be null.
NTSTATUS PcNewServiceGroup (PSERVICEGROUP* group, PUNKNOWN outer);
