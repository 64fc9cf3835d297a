// One streaming client of a device: its 2 MB block (the client's output ring and its header), locked
// while the client streams, attached to the running stream at a frame position, read every period and
// mixed with the other clients by PCMMixer.
#pragma once

#include "usbdriver/AudioSM.h"
#include "usbdriver/XSharedMemory.h"

#include "zqcore/keutil.h"

#include "kernel/Wdm.h"

class QVDevice;
class StreamingFiles;
struct KeFile;

class QVDeviceFile : public ListItem
{
public:
    enum Type : int32_t
    {
        kAsio = 1,
        kSingleInstance = 2,
        kSystemAudio = 3,
    };

    QVDeviceFile (QVDevice* device, KeFile* keFile, int32_t type, uint32_t flags);
    ~QVDeviceFile() override;

    // Attach (code 12): locks the client's block, lays out its ring and puts the file in a streaming
    // slot. Every refusal leaves nothing locked and answers STATUS_INVALID_PARAMETER.
    NTSTATUS startStreaming (void* userAddress, uint32_t size, KPROCESSOR_MODE mode);
    void detach();
    bool retainSharedMemory();
    void releaseSharedMemory();
    void terminateSharedResources();
    void setSynchronized();
    bool dpcAttach (uint32_t position);
    void dpcRead (int32_t* dst, uint32_t position, uint32_t count, AudioSampleRoutine routine, const XSharedMemory* designated);
    void dpcTriggerSync (const AudioSM& capture);

    XSharedMemory* lockedMemory() const { return mpLockedMem; }
    const AudioSM::Geometry& ringGeometry() const { return mGeometry; }
    int32_t type() const { return mType; }
    KeFile* keFile() const { return mpKeFile; }

    QVDevice* mpDevice;
    uint32_t mOutputChannels = 2;
    uint32_t mInputChannels = 2;
    int32_t mClientPid = 0;
    int32_t mSubDeviceIndex = 0;

private:
    KeFile* mpKeFile;
    int32_t mType;
    XSharedMemory* volatile mpLockedMem = nullptr;
    KeSharedMem mcSharedMem;
    AudioSM::Geometry mGeometry; // the client's ring as the driver laid it out
};

// Mixes the pinned clients' output rings into one period of the device output.
struct PCMMixer
{
    using Finish = void (*) (int32_t* samples, uint32_t count);
    static void mix (const StreamingFiles& snapshot, Finish finish, int32_t* dst, uint32_t position, uint32_t count, uint32_t channels,
                     const QVDeviceFile* solo);
    static void mixMixerIfA (const StreamingFiles& snapshot, int32_t* dst, uint32_t position, uint32_t count, uint32_t channels);
};
