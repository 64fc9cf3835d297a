// The port class library's adapter side: the adapter driver's dispatch and device, ports and
// miniports, the filter description a miniport gives its port, and subdevice registration.
#pragma once

#include "portcls/PortCls.h"

#include <functional>
#include <string>

using PULONG = ULONG*;
using PULONGLONG = ULONGLONG*;

// Kernel streaming identifiers and descriptors ----------------------------------------------------

inline constexpr GUID KSCATEGORY_AUDIO { 0x6994AD04, 0x93EF, 0x11D0, { 0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };
inline constexpr GUID KSCATEGORY_RENDER { 0x65E8773E, 0x8F56, 0x11D0, { 0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };
inline constexpr GUID KSCATEGORY_CAPTURE { 0x65E8773D, 0x8F56, 0x11D0, { 0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };
inline constexpr GUID KSDATAFORMAT_TYPE_MUSIC { 0xE725D360, 0x62CC, 0x11CF, { 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 } };
inline constexpr GUID KSDATAFORMAT_SUBTYPE_MIDI { 0x1D262760, 0xE957, 0x11CF, { 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 } };
inline constexpr GUID KSDATAFORMAT_SUBTYPE_DIRECTMUSIC { 0x1A82F8BC, 0x3F8B, 0x11D2, { 0xB7, 0x74, 0x00, 0x60, 0x08, 0x33, 0x16, 0xC1 } };
inline constexpr GUID KSDATAFORMAT_SUBTYPE_MIDI_BUS { 0x2CA15FA0, 0x6CFE, 0x11CF, { 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 } };
inline constexpr GUID KSDATAFORMAT_SPECIFIER_NONE { 0x0F6417D6, 0xC318, 0x11D0, { 0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };
inline constexpr GUID KSMUSIC_TECHNOLOGY_PORT { 0x86C92E60, 0x62E8, 0x11CF, { 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 } };
inline constexpr GUID KSNODETYPE_SYNTHESIZER { 0xDFF220F3, 0xF70F, 0x11D0, { 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };
inline constexpr GUID KSAUDFNAME_MIDI { 0x185FEDF8, 0x9905, 0x11D1, { 0x95, 0xA9, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3 } };
inline constexpr GUID KSAUDFNAME_DMUSIC_MPU_OUT { 0xA4DF0EB5, 0xBAC9, 0x11D2, { 0xB7, 0xA8, 0x00, 0x60, 0x08, 0x33, 0x16, 0xC1 } };
inline constexpr GUID KSAUDFNAME_DMUSIC_MPU_IN { 0xB2EC0A7D, 0xBAC9, 0x11D2, { 0xB7, 0xA8, 0x00, 0x60, 0x08, 0x33, 0x16, 0xC1 } };
inline constexpr GUID KSPROPSETID_Synth { 0xFEDFAE25, 0xE46E, 0x11D1, { 0xAA, 0xCE, 0x00, 0x00, 0xF8, 0x75, 0xAC, 0x12 } };

inline constexpr GUID CLSID_PortDMus { 0xB7902FE9, 0xFB0A, 0x11D1, { 0x81, 0xB0, 0x00, 0x60, 0x08, 0x33, 0x16, 0xC1 } };
inline constexpr GUID CLSID_MiniportDriverDMusUART { 0xD3F0CE1C, 0xFFFC, 0x11D1, { 0x81, 0xB0, 0x00, 0x60, 0x08, 0x33, 0x16, 0xC1 } };
inline constexpr GUID IID_IPort { 0xB4C90A25, 0x5791, 0x11D0, { 0x86, 0xF9, 0x00, 0xA0, 0xC9, 0x11, 0xB5, 0x44 } };
inline constexpr GUID IID_IMiniport { 0xB4C90A24, 0x5791, 0x11D0, { 0x86, 0xF9, 0x00, 0xA0, 0xC9, 0x11, 0xB5, 0x44 } };
inline constexpr GUID IID_IMiniportDMus { 0xC096DF9D, 0xFB09, 0x11D1, { 0x81, 0xB0, 0x00, 0x60, 0x08, 0x33, 0x16, 0xC1 } };

struct alignas (8) KSDATARANGE
{
    ULONG FormatSize;
    ULONG Flags;
    ULONG SampleSize;
    ULONG Reserved;
    GUID MajorFormat;
    GUID SubFormat;
    GUID Specifier;
};
using PKSDATARANGE = KSDATARANGE*;
using PCKSDATARANGE = const KSDATARANGE*;
using KSDATAFORMAT = KSDATARANGE;
using PKSDATAFORMAT = KSDATAFORMAT*;
using PCKSDATAFORMAT = const KSDATAFORMAT*;

struct KSDATARANGE_MUSIC
{
    KSDATARANGE DataRange;
    GUID Technology;
    ULONG Channels;
    ULONG Notes;
    ULONG ChannelMask;
};

enum KSPIN_DATAFLOW : int32_t
{
    KSPIN_DATAFLOW_IN = 1,
    KSPIN_DATAFLOW_OUT = 2
};

enum KSPIN_COMMUNICATION : int32_t
{
    KSPIN_COMMUNICATION_NONE = 0,
    KSPIN_COMMUNICATION_SINK = 1,
    KSPIN_COMMUNICATION_SOURCE = 2,
    KSPIN_COMMUNICATION_BOTH = 3,
    KSPIN_COMMUNICATION_BRIDGE = 4
};

struct KSIDENTIFIER
{
    GUID Set;
    ULONG Id;
    ULONG Flags;
};

struct KSPIN_DESCRIPTOR
{
    ULONG InterfacesCount;
    const KSIDENTIFIER* Interfaces;
    ULONG MediumsCount;
    const KSIDENTIFIER* Mediums;
    ULONG DataRangesCount;
    const PCKSDATARANGE* DataRanges;
    KSPIN_DATAFLOW DataFlow;
    KSPIN_COMMUNICATION Communication;
    const GUID* Category;
    const GUID* Name;
    ULONG ConstrainedDataRangesCount;
    const PCKSDATARANGE* ConstrainedDataRanges;
};

constexpr ULONG KSPROPERTY_TYPE_GET = 0x00000001;
constexpr ULONG KSPROPERTY_TYPE_SET = 0x00000002;
constexpr ULONG KSPROPERTY_TYPE_BASICSUPPORT = 0x00000200;

constexpr ULONG KSPROPERTY_SYNTH_CAPS = 1;
constexpr ULONG KSPROPERTY_SYNTH_PORTPARAMETERS = 2;
constexpr ULONG KSPROPERTY_SYNTH_CHANNELGROUPS = 3;
constexpr ULONG KSPROPERTY_SYNTH_LATENCYCLOCK = 5;

struct PCPROPERTY_REQUEST;
using PCPFNPROPERTY_HANDLER = NTSTATUS (*) (PCPROPERTY_REQUEST* request);

struct PCPROPERTY_ITEM
{
    const GUID* Set;
    ULONG Id;
    ULONG Flags;
    PCPFNPROPERTY_HANDLER Handler;
};

struct PCMETHOD_ITEM
{
    const GUID* Set;
    ULONG Id;
    ULONG Flags;
    PVOID Handler;
};

struct PCEVENT_ITEM
{
    const GUID* Set;
    ULONG Id;
    ULONG Flags;
    PVOID Handler;
};

struct PCAUTOMATION_TABLE
{
    ULONG PropertyItemSize;
    ULONG PropertyCount;
    const PCPROPERTY_ITEM* Properties;
    ULONG MethodItemSize;
    ULONG MethodCount;
    const PCMETHOD_ITEM* Methods;
    ULONG EventItemSize;
    ULONG EventCount;
    const PCEVENT_ITEM* Events;
    ULONG Reserved;
};

struct PCPIN_DESCRIPTOR
{
    ULONG MaxGlobalInstanceCount;
    ULONG MaxFilterInstanceCount;
    ULONG MinFilterInstanceCount;
    const PCAUTOMATION_TABLE* AutomationTable;
    KSPIN_DESCRIPTOR KsPinDescriptor;
};

struct PCNODE_DESCRIPTOR
{
    ULONG Flags;
    const PCAUTOMATION_TABLE* AutomationTable;
    const GUID* Type;
    const GUID* Name;
};

constexpr ULONG PCFILTER_NODE = ~ULONG (0);

struct PCCONNECTION_DESCRIPTOR
{
    ULONG FromNode;
    ULONG FromNodePin;
    ULONG ToNode;
    ULONG ToNodePin;
};

struct PCFILTER_DESCRIPTOR
{
    ULONG Version;
    const PCAUTOMATION_TABLE* AutomationTable;
    ULONG PinSize;
    ULONG PinCount;
    const PCPIN_DESCRIPTOR* Pins;
    ULONG NodeSize;
    ULONG NodeCount;
    const PCNODE_DESCRIPTOR* Nodes;
    ULONG ConnectionCount;
    const PCCONNECTION_DESCRIPTOR* Connections;
    ULONG CategoryCount;
    const GUID* Categories;
};
using PPCFILTER_DESCRIPTOR = PCFILTER_DESCRIPTOR*;
using PCPCFILTER_DESCRIPTOR = const PCFILTER_DESCRIPTOR*;

// Ports and miniports -------------------------------------------------------------------------------

struct CM_RESOURCE_LIST;
using PCM_RESOURCE_LIST = CM_RESOURCE_LIST*;
using PRESOURCELIST = PUNKNOWN;

enum DMUS_STREAM_TYPE : int32_t
{
    DMUS_STREAM_MIDI_INVALID = -1,
    DMUS_STREAM_MIDI_RENDER = 0,
    DMUS_STREAM_MIDI_CAPTURE = 1,
    DMUS_STREAM_WAVE_SINK = 2
};

struct IPort : portcls::IUnknown
{
    virtual NTSTATUS Init (PDEVICE_OBJECT device, PIRP irp, PUNKNOWN miniport, PUNKNOWN unknownAdapter, PRESOURCELIST resources) = 0;
};
using PPORT = IPort*;

struct IMiniport : portcls::IUnknown
{
    // The description is static: the miniport keeps it.
    virtual NTSTATUS GetDescription (PCPCFILTER_DESCRIPTOR* description) = 0;
    virtual NTSTATUS DataRangeIntersection (ULONG pinId, PKSDATARANGE dataRange, PKSDATARANGE matchingDataRange, ULONG outputBufferLength,
                                            PVOID resultantFormat, PULONG resultantFormatLength) = 0;
};
using PMINIPORT = IMiniport*;

struct IMiniportDMus : IMiniport
{
    virtual NTSTATUS Init (PUNKNOWN unknownAdapter, PRESOURCELIST resources, PPORTDMUS port, PSERVICEGROUP* serviceGroup) = 0;
    virtual void Service() = 0;
    virtual NTSTATUS NewStream (PMXF* stream, PUNKNOWN outerUnknown, POOL_TYPE poolType, ULONG pinId, DMUS_STREAM_TYPE streamType,
                                PCKSDATAFORMAT dataFormat, PSERVICEGROUP* serviceGroup, PALLOCATORMXF allocator, PMASTERCLOCK clock,
                                PULONGLONG schedulePreFetch) = 0;
};
using PMINIPORTDMUS = IMiniportDMus*;

// The adapter driver --------------------------------------------------------------------------------

using PCPFNSTARTDEVICE = NTSTATUS (*) (PDEVICE_OBJECT device, PIRP irp, PRESOURCELIST resources);

// Installs the library's dispatch (create, close, device control, Plug and Play, power) and unload
// routine in the driver object, and `addDevice` as its add-device routine.
NTSTATUS PcInitializeAdapterDriver (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath, PDRIVER_ADD_DEVICE addDevice);
// Makes the adapter's device object on the physical device: START goes down first, then `startDevice`
// runs; other Plug and Play requests go down; REMOVE unregisters every subdevice.
NTSTATUS PcAddAdapterDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice, PCPFNSTARTDEVICE startDevice, ULONG maxObjects,
                             ULONG deviceExtensionSize);
// A new port of the class (only CLSID_PortDMus), with one reference.
NTSTATUS PcNewPort (PPORT* port, const GUID& classId);
// The library's own miniports; none is offered here.
NTSTATUS PcNewMiniport (PMINIPORT* miniport, const GUID& classId);
// Registers an initialised port under `name`: one device interface per filter category, each with
// `name` as its reference string.
NTSTATUS PcRegisterSubdevice (PDEVICE_OBJECT device, PCWSTR name, PUNKNOWN port);

namespace portcls::sim
{
// The next PcInitializeAdapterDriver fails with `status` and changes nothing.
void failNextInitializeAdapterDriver (NTSTATUS status);
// Registered subdevices of an adapter device (names), and their interface paths.
size_t subdeviceCount (PDEVICE_OBJECT device);
// Open pins across every adapter device, and streams they hold.
int livePinCount();
// Called on the registering thread once PcRegisterSubdevice has made a subdevice visible, before it
// returns: a client opening the port the moment it appears. Null removes it.
using SubdeviceRegisteredHook = std::function<void (PDEVICE_OBJECT device, const std::string& name)>;
void setSubdeviceRegisteredHook (SubdeviceRegisteredHook hook);
} // namespace portcls::sim
