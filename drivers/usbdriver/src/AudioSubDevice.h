// The system audio child: a system audio driver outside this system loads on it, registers with an
// adapter record and streams through the child's own 2 MB ring as a client of kind 3.
#pragma once

#include "MidiSubDevice.h"

#include "usbdriver/StreamRecords.h"
#include "usbdriver/XSharedMemory.h"

#include "kernel/Wdm.h"

#include <cstddef>
#include <cstdint>

class QVDeviceFile;
class QvDriverSM;

// The adapter record both sides keep (120 bytes, little-endian).
#pragma pack(push, 1)
struct AudioAdapterInfo
{
    struct CallRecord;
    using CallRoutine = int32_t (*) (CallRecord* call);
    using NotifyRoutine = void (*) (void* context, AudioAdapterInfo* child, QVKernelDevice* kernelDevice);
    struct CallRecord
    {
        AudioAdapterInfo* adapter;
        uint32_t code;
        void* argument1;
        void* argument2;
    };

    void* mpContext;
    CallRoutine mPfnCallSysAudioDriver_Generic;
    NotifyRoutine mpfnNotify;
    uint64_t mClientValue;
    uint32_t mVersion; // the client's version; in the child's copy byte 0 is the started flag
    uint32_t mReserved0;
    void* mpDeviceData;
    void* mpDriverSM;
    uint32_t mWord56;
    uint32_t mReserved1;
    XSharedMemory* mpSharedMemory;
    StreamFormat* mpStreamFormat;
    uint32_t mVendorId;
    uint32_t mProductId;
    StreamFormat* mpFormatBuffer; // the client's 24-byte buffer
    uint8_t mReserved2[16];
    int32_t mIndex;
    int32_t mType;
};
#pragma pack(pop)
static_assert (sizeof (AudioAdapterInfo) == 120);
static_assert (offsetof (AudioAdapterInfo, mVersion) == 32);
static_assert (offsetof (AudioAdapterInfo, mpDeviceData) == 40);
static_assert (offsetof (AudioAdapterInfo, mWord56) == 56);
static_assert (offsetof (AudioAdapterInfo, mpSharedMemory) == 64);
static_assert (offsetof (AudioAdapterInfo, mpStreamFormat) == 72);
static_assert (offsetof (AudioAdapterInfo, mpFormatBuffer) == 88);
static_assert (offsetof (AudioAdapterInfo, mIndex) == 112);

class AudioSubDevice : public ZqSubDevice
{
public:
    static constexpr uint32_t kRegisterVersion = 2099602;
    enum Code : ULONG
    {
        kRegister = 0,
        kUnregister = 1,
        kStartFinished = 2,
        kAttach = 3,
        kChangeFormat = 4,
    };
    enum CallCode : uint32_t
    {
        kCallStart = 0,
        kCallStop = 1,
        kCallUnregister = 2,
        kCallResume = 3,
    };

    static AudioSubDevice* create (int32_t index, int32_t type, QvDriverSM* driverSM, QVKernelDevice* kernelDevice, const char* instanceId,
                                   const char* description, const char* hardwareId);
    // The model name the child describes itself with.
    static const char* modelName (uint32_t productId);
    int32_t callSysAudioDriver (uint32_t code, void* argument1, void* argument2);
    bool detachClient (bool unregister, bool wait);
    void initSharedMemory();
    NTSTATUS onInternalIrp (PIRP irp);
    static void powerDown (ZqSubDevice* child);
    void term();

    bool clientStarted() const { return (mcAdapterInfo.mVersion & 0xFF) != 0; }
    void setClientStarted (bool on) { mcAdapterInfo.mVersion = (mcAdapterInfo.mVersion & ~0xFFu) | (on ? 1u : 0u); }
    PDEVICE_OBJECT deviceObject() const { return mHeader.mpDeviceObject; }
    QVKernelDevice* kernelDevice() const { return mHeader.mpKernelDevice; }

    AudioAdapterInfo mcAdapterInfo;
    QVDeviceFile* mpFile;
    XSharedMemory* mpSharedMemory;
    uint32_t mSharedMemorySize;
    int32_t mIndex;
    int32_t mType;
    StreamFormat mFormat; // the format the child was last attached with
    char mHardwareId[256];
    char mDescription[256];
    char mLocation[256];
    char mInstanceId[71];
};

// The Plug and Play answers of the system audio child.
struct ZqWdmSubDevice
{
    static NTSTATUS doProcessPnPIrp (AudioSubDevice* child, PIRP irp);
};
