// The DirectMusic miniport of one MIDI port: its filter description, the streams it makes for the
// port (at most 16 render and 16 capture streams) and its private link to the device's adapter.
#pragma once

#include "midi/DMusStream.h"
#include "portcls/Port.h"
#include "zqcore/coreallocated.h"

class USBMidiAdapter;

extern const GUID IID_IMidiMiniportLink;

// The driver's private interface of its miniport.
struct IMidiMiniportLink : portcls::IUnknown
{
    // Keeps the adapter (referenced) and the port index (also the cable and the send code).
    virtual void setAdapter (USBMidiAdapter* adapter, ULONG portIndex) = 0;
};

// The filter description every port shares.
extern const PCFILTER_DESCRIPTOR kMidiFilterDescriptor;

constexpr LONG kMaxStreamsPerKind = 16;

class MidiMiniport final : public IMiniportDMus, public IMidiMiniportLink, public MidiStreamOwner, public Core::Allocated
{
public:
    // The miniport creator: a new miniport with one reference.
    static NTSTATUS create (PUNKNOWN* miniport, const GUID& classId, PUNKNOWN outerUnknown, POOL_TYPE poolType);

    // IUnknown
    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IMiniport
    NTSTATUS GetDescription (PCPCFILTER_DESCRIPTOR* description) override;
    NTSTATUS DataRangeIntersection (ULONG pinId, PKSDATARANGE dataRange, PKSDATARANGE matchingDataRange, ULONG outputBufferLength,
                                    PVOID resultantFormat, PULONG resultantFormatLength) override;
    // IMiniportDMus
    NTSTATUS Init (PUNKNOWN unknownAdapter, PRESOURCELIST resources, PPORTDMUS port, PSERVICEGROUP* serviceGroup) override;
    void Service() override;
    NTSTATUS NewStream (PMXF* stream, PUNKNOWN outerUnknown, POOL_TYPE poolType, ULONG pinId, DMUS_STREAM_TYPE streamType,
                        PCKSDATAFORMAT dataFormat, PSERVICEGROUP* serviceGroup, PALLOCATORMXF allocator, PMASTERCLOCK clock,
                        PULONGLONG schedulePreFetch) override;
    // IMidiMiniportLink
    void setAdapter (USBMidiAdapter* adapter, ULONG portIndex) override;
    // MidiStreamOwner
    void streamEnded (bool capture) override;

    LONG renderStreams() const { return __atomic_load_n (&mNumRenderStreams, __ATOMIC_SEQ_CST); }
    LONG captureStreams() const { return __atomic_load_n (&mNumCaptureStreams, __ATOMIC_SEQ_CST); }
    ULONG portIndex() const { return mPortIndex; }
    USBMidiAdapter* adapter() const { return mAdapter; }

private:
    MidiMiniport() = default;
    ~MidiMiniport();

    volatile LONG mRefs = 0;
    USBMidiAdapter* mAdapter = nullptr;
    PSERVICEGROUP mServiceGroup = nullptr;
    PPORTDMUS mPort = nullptr;
    volatile LONG mNumRenderStreams = 0;
    volatile LONG mNumCaptureStreams = 0;
    ULONG mPortIndex = 0;
};
