// One opened device of the USB audio driver: a driver handle for queries and settings, a streaming
// handle for audio, the driver's mapped block, the client block lent to the driver while streaming,
// the audio and notification threads, the asynchronous vendor port and the device-control wrappers.
#pragma once

#include "asio_client/ClientRecords.h"
#include "asio_client/QVDeviceProxy.h"
#include "asio_client/StreamingOwner.h"

#include "usbdriver/AudioSM.h"
#include "usbdriver/FormatVocabulary.h"
#include "win32/Window.h"
#include "zqcore/userthread.h"

#include <atomic>
#include <cstdint>

namespace asio_common
{
class AsioRegistry;
}

namespace asio_client
{

class BufferBlock;
class QVWinDevice;

using InputRoutine = void (*) (QVWinDevice* device, BufferBlock* input, int half, BufferBlock* extra, BufferBlock* mono);
using OutputRoutine = void (*) (QVWinDevice* device, BufferBlock* output, int half, int32_t writeOffset, BufferBlock* extra,
                                BufferBlock* mono);

// Waits for the driver's notification event of one device and turns its bits into window messages.
class DeviceNotificationThread : public Core::ZqThread
{
public:
    explicit DeviceNotificationThread (QVWinDevice* device);
    ~DeviceNotificationThread() override;

    int64_t handleMessage (uint64_t code, ZqRoutine routine, uint64_t handle) override;
    int64_t run (void* startedFlag) override;

    void on (win32::HANDLE driverHandle);
    void off (win32::HANDLE driverHandle);
    // Asks the thread to end and waits for it.
    void stop();
    win32::HANDLE registeredHandle() const { return mRegisteredHandle; }
    win32::HANDLE notifyEvent() const { return mNotifyEvent; }

private:
    int64_t deliver (uint64_t code, win32::HANDLE handle);

    QVWinDevice* mDevice;
    win32::HANDLE mNotifyEvent = nullptr;
    win32::HANDLE mRegisteredHandle = nullptr;
    win32::HANDLE mThreadForDriver = nullptr; // this thread, as the driver knows it
    volatile int32_t mStarted = 0;
};

class QVWinDevice : public QVDeviceProxy
{
public:
    static constexpr int32_t kAsyncOk = 0, kAsyncPending = 1, kAsyncFailed = 2, kAsyncInvalid = 3, kAsyncFull = 4;
    static constexpr uint32_t kUsb2Limit = 0x6000, kUsb1Limit = 800;
    using AsyncCallback = void (*) (uint64_t user, uint64_t cookie, int code, int length);

    QVWinDevice (win32::HWND managerWindow, const QVString& interfacePath, uint32_t instance, bool secondPass);
    ~QVWinDevice() override;

    // Proxy slots.
    bool getDeviceControls (uint8_t* record) override;
    bool setDeviceControls (uint8_t* record) override;
    bool initialize() override;
#if TL_ASIO_CLIENT_ENGINE
    int32_t control31() override;
    int32_t control32() override;
    bool control33() override;
    bool control34() override;
    bool control35() override;
    bool control36() override;
    void control42 (uint32_t out[2]) override;
    void control43() override;
#endif
    win32::HANDLE getDriverHandle() override { return mDriverHandle; }
    int countOtherClients() override;
    int countClients() override;
    int readHidReport (uint8_t* value) override;
    bool readStreamState (uint8_t* record) override;

    bool openDriver();
    bool open();
    bool isOpen() const { return mDriverHandle != win32::INVALID_HANDLE_VALUE; }
    bool isStreamOpen() const { return isOpen() && mStreamingHandle != win32::INVALID_HANDLE_VALUE; }
    void release (bool force);
    void closeStreamingHandle();

    bool start (StreamingOwner* owner, bool discardNotices);
    bool stopStreaming();
    bool applyStreamFormat (StreamFormat& format, asio_common::AsioRegistry* settings, uint8_t streamState[72]);
    void setInputChannels (uint32_t count);

    void readChannelMap();
    void initLocalRing (uint32_t bufferFrames);
    uint32_t getOutputChannels() const { return mLocalGeometry.channels; }
    int takeUnderrunCount();
    int takeMinimumSlack();

    // Audio thread.
    void threadOn();
    void threadOff();
    void apcBufferswitch();
    uint32_t availableFrames();
    // Notification thread.
    void onNotification();

    // Wrappers.
    bool dispatch (DispatchRecord* record);
    bool dispatchStreaming (DispatchRecord* record);
    bool vendorRequest (uint8_t direction, uint8_t type, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index,
                        uint32_t* length, uint8_t* data);
    uint32_t getFirmwareVersion();
    bool hasInterruptAudio();
    bool hasStreamingMode();
    uint32_t getStreamingMode();
    uint32_t setStreamingMode (uint32_t mode);
    bool getPerformanceMode (PerformanceMode& out);
    bool setPerformanceMode (const PerformanceMode& mode);
    bool getBufferSizeSettings (DefaultBufferSize& out);
    bool setBufferSizeSettings (DefaultBufferSize& inOut);
    int32_t isExclusiveInputOwner();
    bool claimExclusiveInput (bool claim);
    int32_t isPrimaryClient();
    bool setPrimaryClient (uint32_t value);
    static bool isWow64Process() { return false; }

    // Asynchronous vendor port.
    int asyncOpen (win32::HANDLE completionEvent);
    int asyncClose();
    int asyncState();
    int asyncWrite (const void* data, uint32_t count, uint64_t cookie);
    int asyncRead (void* buffer, uint32_t size, uint64_t cookie);
    bool asyncPollWrites (AsyncCallback callback, uint64_t user);
    bool asyncPollReads (AsyncCallback callback, uint64_t user);
    AsyncPort_SM* asyncArea() { return mAsyncArea; }

    // Stream format choice and last-used formats.
    void writeLastFormat (asio_common::AsioRegistry* settings);
    bool chooseStreamFormat (int rate, bool* changed, StreamFormat* result, asio_common::AsioRegistry* settings);

    // State the transfer routines, tests and owners read.
    QvDriverSMBlock* driverMemory() const { return mDriverMemory; }
    ClientBlock* clientBlock() const { return mClientBlock; }
    const AudioSM::Geometry& localGeometry() const { return mLocalGeometry; }
    // The driver's input ring as its header describes it; false (and no ring) when the header is not
    // a ring this client can read.
    bool driverGeometry (AudioSM::Geometry& out) const;
    // Which of the first 16 channels of the buffer blocks the transfer routines fill from the
    // stream (input) or take into it (output); the others are silence they make up or drop. False
    // (flags untouched) when the device cannot tell, so every channel has to be served.
    bool streamedChannels (bool input, uint8_t carried[16]) const;
    bool isStreaming() const { return mStreaming; }
    int openCount() const { return mOpenCount.load(); }
    uint64_t getDeviceId() const { return mDeviceId; }
    bool floatFormat() const { return mFloatFormat != 0; }
    int32_t maxInputs() const { return mMaxInputs; }
    int32_t maxOutputs() const { return mMaxOutputs; }
    const uint8_t* inputEnabled() const { return mInputEnabled; }
    const uint8_t* outputEnabled() const { return mOutputEnabled; }
    InputRoutine inputRoutine() const { return mInputRoutine; }
    OutputRoutine outputRoutine() const { return mOutputRoutine; }
    StreamingOwner* streamingOwner() const { return mStreamingOwner; }
    win32::HANDLE getStreamingHandle() const { return mStreamingHandle; }
    win32::HWND managerWindow() const { return mManagerWindow; }
    const QVString& interfacePath() const { return mInterfacePath; }
    bool isSecondPass() const { return mSecondPass; }
    // The token the device claims exclusive input with: its address, mixed with a key drawn once per
    // process, so devices of two processes never share it even where their addresses coincide.
    uint64_t exclusiveToken() const;
    // Test access to the channel flags and routines (they normally come from the driver and initialize).
    void setChannelFlags (const uint8_t in[16], const uint8_t out[16]);
    void setProfileChannels (int32_t inputs, int32_t outputs)
    {
        mMaxInputs = inputs;
        mMaxOutputs = outputs;
    }

protected:
    bool floatFormatFlag() const override { return mFloatFormat != 0; }

private:
    friend class DeviceNotificationThread;
    // Holds the device mutex for the outermost of nested operations on one thread.
    class Lock
    {
    public:
        explicit Lock (QVWinDevice& device);
        ~Lock() { unlock(); }
        void unlock();

    private:
        QVWinDevice& mDevice;
        bool mTook = false;
    };

    bool call (win32::HANDLE handle, uint32_t code, void* inOut, uint32_t length, uint32_t* returned = nullptr);
    bool callOut (win32::HANDLE handle, uint32_t code, void* out, uint32_t length, uint32_t* returned = nullptr);
    bool genericRequest (uint32_t request, uint32_t p1, uint32_t p2, uint64_t* result);
    void postNotice (win32::UINT message, win32::WPARAM wParam);
    void chooseRoutines();
    void profileChannels();
    static win32::DWORD audioThreadMain (void* device);

    StreamingOwner* volatile mStreamingOwner = nullptr;
    uint8_t mFloatFormat = 0;
    std::atomic<uint8_t> mStopAudioThread { 0 }; // set by the stopping thread, read by the audio thread
    win32::HANDLE mAudioEvent = nullptr;
    win32::HANDLE mStartEvent = nullptr;
    win32::HANDLE mAudioThread = nullptr;
    win32::DWORD mAudioThreadId = 0;
    win32::HANDLE mAudioThreadForDriver = nullptr;
    QvDriverSMBlock* mDriverMemory = nullptr;
    uint64_t mDeviceId = 0;
    OutputRoutine mOutputRoutine = nullptr;
    InputRoutine mInputRoutine = nullptr;
    // Cleared by a removal on the manager's thread while a client's completion thread asks isOpen().
    std::atomic<win32::HANDLE> mDriverHandle { win32::INVALID_HANDLE_VALUE };
    win32::HANDLE mStreamingHandle = win32::INVALID_HANDLE_VALUE;
    std::atomic<bool> mStreaming { false }; // set under the device mutex, read by the notification thread
    std::atomic<int32_t> mOpenCount { 0 };
    bool mSecondPass;
    ClientBlock* mClientBlock = nullptr;
    AudioSM::Geometry mLocalGeometry;
    AsyncPort_SM* mAsyncArea = nullptr;
    // Cleared by asyncClose, also from a removal, while a client's completion thread polls the port.
    std::atomic<uint64_t> mAsyncEvent { 0 };
    // What each queued read asked for, kept on this side of the shared area.
    uint32_t mAsyncReadSize[AsyncPort_SM::kBlocks] = {};
    void* mAsyncReadDestination[AsyncPort_SM::kBlocks] = {};
    int32_t mMaxInputs = 0, mMaxOutputs = 0;
    uint8_t mOutputEnabled[16] = {}, mInputEnabled[16] = {};
    Mutex mMutex;
    std::atomic<win32::DWORD> mMutexOwner { 0 };
    QVString mInterfacePath;
    win32::HWND mManagerWindow;
    DeviceNotificationThread* mNotificationThread = nullptr;
};

} // namespace asio_client
