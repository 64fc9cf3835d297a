// The DirectMusic port object: it initialises its miniport, keeps the filter description, the event
// allocator, master clock and service groups, and reads its capture streams when notified.
#pragma once

#include "portcls/Objects.h"
#include "portcls/Port.h"

#include <vector>

namespace portcls
{

// Answered only by the library's own ports, for its registration of subdevices.
extern const GUID IID_IPortClsPort;

class PortDMus final : public IPort, public IPortDMus
{
public:
    PortDMus();

    // IUnknown
    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IPort
    NTSTATUS Init (PDEVICE_OBJECT device, PIRP irp, PUNKNOWN miniport, PUNKNOWN unknownAdapter, PRESOURCELIST resources) override;
    // IPortDMus
    void Notify (PSERVICEGROUP group) override;
    void RegisterServiceGroup (PSERVICEGROUP group) override;

    bool initialised() const { return mMiniport != nullptr; }
    const PCFILTER_DESCRIPTOR* description() const { return mDescription; }
    PMINIPORTDMUS miniport() const { return mMiniport; }
    EventAllocator* allocator() const { return mAllocator; }
    MasterClock* clock() const { return mClock; }

    // The subdevice goes: the miniport (which holds this port) is let go, breaking the cycle.
    void releaseMiniport();

    // Capture streams read on Notify; removal waits for a running read.
    void addCaptureStream (IMXF* stream);
    void removeCaptureStream (IMXF* stream);

private:
    ~PortDMus();
    static void serviceDpc (PKDPC dpc, PVOID context, PVOID, PVOID);

    volatile LONG mRefs = 1;
    PMINIPORTDMUS mMiniport = nullptr;
    PSERVICEGROUP mMiniportGroup = nullptr;
    const PCFILTER_DESCRIPTOR* mDescription = nullptr;
    EventAllocator* mAllocator = nullptr;
    MasterClock* mClock = nullptr;
    KDPC mDpc;
    KSPIN_LOCK mLock = 0;
    std::vector<IMXF*> mCapture;
    std::vector<PSERVICEGROUP> mGroups;
};

} // namespace portcls
