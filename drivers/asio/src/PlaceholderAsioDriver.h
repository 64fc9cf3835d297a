// The driver object until the full one lands: it gives its name and version and answers every
// other operation with ASE_NotPresent.
#pragma once

#include "asio/Asio.h"
#include "com/ComServer.h"

// Joins the interface hosts call with the COM base that supplies the owner. Operations answered
// inline leave their output arguments untouched, so a caller has to look at the returned code
// before using them.
class PlaceholderAsioDriver : public IASIO, public CUnknown
{
public:
    explicit PlaceholderAsioDriver (IUnknown* outer);
    ~PlaceholderAsioDriver() override;

    // These three forward to the owner, so that an object created inside an outer one shares its
    // identity and reference count. Answering here directly would break that COM rule.
    HRESULT QueryInterface (REFIID riid, void** object) override { return GetOwner()->QueryInterface (riid, object); }
    ULONG AddRef() override { return GetOwner()->AddRef(); }
    ULONG Release() override { return GetOwner()->Release(); }
    // The object's own lookup, which does not go through the owner. It adds the driver's CLSID as
    // an interface id and leaves other ids to CUnknown.
    HRESULT NonDelegatingQueryInterface (REFIID riid, void** object) override;

    ASIOBool init (void* sysHandle) override;
    void getDriverName (char* name) override;
    int32_t getDriverVersion() override;
    void getErrorMessage (char* string) override;
    // Refused in every state: with init returning ASIOFalse there is no device to stream from.
    ASIOError start() override { return ASE_NotPresent; }
    ASIOError stop() override { return ASE_NotPresent; }
    ASIOError getChannels (int32_t* inputs, int32_t* outputs) override;
    ASIOError getLatencies (int32_t*, int32_t*) override { return ASE_NotPresent; }
    ASIOError getBufferSize (int32_t*, int32_t*, int32_t*, int32_t*) override { return ASE_NotPresent; }
    ASIOError canSampleRate (ASIOSampleRate) override { return ASE_NotPresent; }
    ASIOError getSampleRate (ASIOSampleRate*) override { return ASE_NotPresent; }
    ASIOError setSampleRate (ASIOSampleRate) override { return ASE_NotPresent; }
    ASIOError getClockSources (ASIOClockSource*, int32_t*) override { return ASE_NotPresent; }
    ASIOError setClockSource (int32_t) override { return ASE_NotPresent; }
    ASIOError getSamplePosition (ASIOSamples*, ASIOTimeStamp*) override { return ASE_NotPresent; }
    ASIOError getChannelInfo (ASIOChannelInfo*) override { return ASE_NotPresent; }
    ASIOError createBuffers (ASIOBufferInfo*, int32_t, int32_t, ASIOCallbacks*) override { return ASE_NotPresent; }
    ASIOError disposeBuffers() override { return ASE_NotPresent; }
    ASIOError controlPanel() override { return ASE_NotPresent; }
    ASIOError future (int32_t, void*) override { return ASE_NotPresent; }
    ASIOError outputReady() override { return ASE_NotPresent; }
};
