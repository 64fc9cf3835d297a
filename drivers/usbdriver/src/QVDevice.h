// The device object (streaming engine) of one kernel device: its identity and stored settings, its
// configurations, the routing records, the WM8776 register cache and the service thread bank.
// Streaming and the client paths join it as they are built.
#pragma once

#include "AJ.h"
#include "AjMixerIf.h"
#include "AsyncPort.h"
#include "BulkAudioRB.h"
#include "DescriptorFixups.h"
#include "InterruptAudio.h"
#include "ChannelRouting.h"
#include "DeviceSettings.h"
#include "FrameDiffCounter.h"
#include "KernelThreadBank.h"
#include "QVFramePatternObserver.h"
#include "QVIsocRB.h"
#include "StreamingFiles.h"
#include "usbdescriptors.h"

#include "codecs/DmaCodecTable.h"
#include "codecs/IsoConverters.h"
#include "codecs/ZqQuadPoleFilter.h"

#include "usbdriver/DeviceData.h"
#include "usbdriver/DeviceQuirks.h"
#include "usbdriver/DispatchRequests.h"
#include "usbdriver/MixerModel.h"
#include "usbdriver/StreamRecords.h"
#include "usbdriver/UserFlashRecord.h"

#include "zqcore/coreallocated.h"
#include "zqcore/keutil.h"

#include "kernel/Wdm.h"

class QVKernelDevice;
class QVDeviceFile;
struct KeFile;

// The object behind one "\CONTROL" handle; no behaviour of its own.
struct QVControlFile
{
    KeFile* mpKeFile;
    void* mpReserved;
};

class QVDevice : public Core::Allocated, public FramePatternListener, public AjHost
{
public:
    static constexpr int32_t kCodecRegisters = 24;
    static constexpr uint32_t kDeviceStringBytes = 256;
    static constexpr uint32_t kDeviceNameBytes = 32;
    static constexpr uint32_t kMixerIfBufferBytes = 262144;

    // The request record of the codec register commands.
    struct WM8776Request
    {
        uint16_t codec;
        uint16_t reg;
        uint16_t value;
    };

    QVDevice (void* driverSM, PCWSTR serviceKeyPath, QVKernelDevice* kernelDevice, bool setupActive);
    virtual ~QVDevice();
    QVDevice (const QVDevice&) = delete;
    QVDevice& operator= (const QVDevice&) = delete;

    QVKernelDevice* kernelDevice() const { return mpKernelDevice; }
    KernelThreadBank& threadBank() { return mThreadBank; }

    // The 18-byte device descriptor as read: parsed, then the identity data and the stored settings.
    void setDeviceDescriptor (const void* descriptor, uint32_t length);
    void loadDeviceSettings (const void* descriptor, uint32_t length);
    void setHighSpeedBus (bool highSpeed);
    bool highSpeedBus() const { return mbHighSpeedBus; }
    void onHardwareDeviceFailure (NTSTATUS status);
    // Set by the completions of any transport, read by every sender: atomic accesses.
    bool hasHardwareFailure() const { return hardwareFailureStatus() != STATUS_SUCCESS; }
    // Set while a firmware update prepares the device: only "\FW_UPDATE" handles open.
    bool firmwareUpdateMode() const { return mFirmwareUpdateMode; }
    void setFirmwareUpdateMode (bool on) { mFirmwareUpdateMode = on; }
    NTSTATUS hardwareFailureStatus() const { return __atomic_load_n (&mHardwareFailure, __ATOMIC_ACQUIRE); }
    // A full stop at PASSIVE_LEVEL, the quick one above it.
    void stopStream (const char* origin);
    void deviceUnplugged();
    void stcNotify (uint32_t code, uint32_t value = 0);

    // Set-up reads.
    bool addConfigurationDescriptor (const void* data, uint32_t length);
    // Rewrites the configurations read for the devices that describe themselves wrongly.
    void applyConfigurationFixups();
    uint32_t readFirmwareVersion();
    static uint32_t firmwareVersionWord (const uint8_t reply[3]);
    QVConfigurationDescriptor* configurationAt (uint32_t index);
    int32_t configurationCount() const { return mConfigurations.count(); }
    ObjectList& configurations() { return mConfigurations; }
    char* deviceString (int32_t which) { return mDeviceStrings[which < 0 || which > 2 ? 0 : which]; }
    uint64_t uid() const { return mUid; }
    const char* deviceName() const { return mDeviceName; }
    uint32_t firmwareVersion() const { return mFirmwareVersion; }

    // Sets the pipe's transfer size for the rate (0: the current rate); true in every case.
    bool preparePipeForRate (UsbPipe* pipe, uint32_t rate);
    static uint32_t samplesPerTransfer (uint32_t rate);

    // WM8776 codec chips.
    NTSTATUS WM8776Get (WM8776Request& request);
    NTSTATUS WM8776Set (WM8776Request& request);
    void WM8776SetDefault (uint32_t codec, uint32_t reg, uint32_t value);
    // The status of the vendor request, STATUS_INVALID_PARAMETER for a bad codec, register or value.
    NTSTATUS WM8776Write (uint32_t codec, uint32_t reg, uint32_t value, bool reapplyInput);
    void loadCodecRegisters();

    // Small services of the device-control interface and the control channel.
    uint32_t setUsb2HubConnected() { return 2; }
    // The maker's instruments run their MIDI over the control channel's regular MIDI interface; the
    // DSP mixer interfaces send their controller packets on it.
    bool usesAjRegularMidiInterface() const { return identity().isTandemlinkDevice() || isMixerIfMixer(); }
    void stopThreadBank() { mThreadBank.stop(); }
    void clearStatus (uint32_t& out) const { out = 0; }

    // Accessors.
    const StreamFormat& streamFormat() const { return m_cSettings.streamFormat(); }
    DeviceSettings& settings() { return m_cSettings; }
    DeviceOptions& deviceOptions() { return m_cSettings.deviceOptions(); }
    uint32_t clockSource() const { return m_cSettings.mDeviceSettings.options.clockSource; }
    uint32_t usb1Mode() const { return m_cSettings.mDeviceSettings.options.usb1Mode; }
    uint32_t digitalOutMode() const { return m_cSettings.mDeviceSettings.options.digitalOutMode; }
    uint32_t digitalOutSelector() const { return m_cSettings.mDeviceSettings.options.digitalOutSelector; }
    void getDeviceControls (uint8_t (&record)[DeviceControlsLayout::kSize]) const
    {
        for (uint32_t i = 0; i < DeviceControlsLayout::kSize; ++i)
            record[i] = m_cSettings.mDeviceControls[i];
    }
    DeviceQuirks& quirks() { return m_cSettings.mQuirks; }
    UsbDeviceId identity() const { return m_cSettings.mIdentity; }
    const DeviceDescriptorRecord& deviceDescriptor() const { return mDeviceDescriptor; }
    bool isUsb2Device() const { return m_cSettings.mQuirks.highSpeed != 0; }
    uint32_t streamingMode() const { return identity().isKvb20IntDevice() ? uint32_t (m_cSettings.mStreamingMode) : 0; }
    uint8_t cpldByte() const { return mCpldByte; }
    void readStreamState (StreamSettings& record);
    // The field recorder: its product-number scheme matches; float mode: either direction streams float.
    static bool isFieldRecorder (const UsbDeviceId& id) { return FieldRecorderConfig::parse (id, nullptr); }
    bool isFieldRecorder() const { return isFieldRecorder (identity()); }
    bool isFieldRecorderFloatMode() const
    {
        return isFieldRecorder() && (mFieldRecorder.input.isFloat != 0 || mFieldRecorder.output.isFloat != 0);
    }
    const FieldRecorderFormat& fieldRecorderFormat() const { return mFieldRecorder; }
    void channelMaps (ChannelMaps& out) const { out = m_cSettings.mMaps; }
    ChannelRouting& routingIn() { return mRoutingIn; }
    ChannelRouting& routingOut() { return mRoutingOut; }

    // Format table: rate, input channels and width, output channels and width.
    struct FormatEntry
    {
        int32_t rate;
        int32_t inChannels;
        int32_t inWidth;
        int32_t outChannels;
        int32_t outWidth;
    };
    static constexpr uint32_t kMaxFormats = 64;
    bool addFormat (uint32_t rate, uint32_t inChannels, uint32_t inWidth, uint32_t outChannels, uint32_t outWidth, uint32_t directionLimit,
                    uint32_t totalLimit);
    bool hasFormat (uint32_t rate, uint32_t inChannels, uint32_t inWidth, uint32_t outChannels, uint32_t outWidth) const;
    bool buildFormatTable();
    uint32_t formatCount() const { return mFormatCount; }
    const FormatEntry& formatAt (uint32_t i) const { return mFormats[i < kMaxFormats ? i : 0]; }
    void clearFormats() { mFormatCount = 0; }

    // Working values of an interface search.
    struct SearchFormat
    {
        uint32_t rate;
        uint32_t inChannels;
        uint32_t outChannels;
        uint32_t inRes;
        uint32_t outRes;
    };
    // Chooses the configuration number, the audio, status and vendor interfaces and the stream
    // format; false only without any configuration or while the device is being removed.
    bool findInterfacesInConfig();
    // Finds the alternates for a format (may move the working values down a ladder of formats).
    bool tryFindInterfaces (QVInterfaceDescriptor* inInterface, QVInterfaceDescriptor* outInterface, SearchFormat& f, bool usesFloat32,
                            QVInterfaceDescriptor** foundIn, QVInterfaceDescriptor** foundOut);

    // One direction's layout on the USB stream.
    struct ChannelLayout
    {
        uint32_t frameBytes;
        uint32_t sampleBytes;
        uint32_t deviceChannels;
        uint32_t mSWChannels;
        uint32_t framesPerChunk;
        void set (uint32_t clientChannels, uint32_t deviceChannels, uint32_t width);
    };
    ChannelLayout mIns {};
    ChannelLayout mOuts {};

    // Converter choice.
    void chooseIsoOutEncoder();
    void chooseIsoInDecoder();
    void chooseInputPostProcessing();
    // The high-rate interface at 176400 Hz and above: its six client output channels go to four
    // device channels.
    bool isHighRateFourChannelOut() const;
    DmaDecoder chooseDMADecoder (uint32_t dmaInputMode, bool& ok);
    void chooseDMAEncoder (bool& ok);
    int32_t dmaEncoderSlot() const { return mDmaEncoderSlot; }
    int32_t dmaDecoderSlot() const { return mDmaDecoderSlot; }
    IsoConverter mIsoOutEncoder = nullptr;
    IsoConverter mIsoInDecoder = nullptr;
    DmaDecoder mDmaDecoder = nullptr;
    DmaEncoder mDmaEncoder = nullptr;
    bool mInterruptOutLayout = false; // the interrupt-layout packet handler places the control bytes
    // Places the control channel's bytes into the output packets: none, after 480 audio bytes (bulk
    // layout), or after 432 and 914 (interrupt layout).
    InterruptOutHandlers::Handler mPfnInterruptOutHandler = InterruptOutHandlers::writeNoControlTail;
    uint32_t mSelectedDMAInputChannels = 16;
    uint32_t mRtsBulkInFramesPerBlock = 8;
    uint32_t mRtsBulkOutFramesPerBlock = 10;
    // The chip's DMA input mode (16 or 32 channels) through its input-select byte; returns the mode.
    uint32_t setDmaInputMode (uint32_t inputChannels);
    // The DMA input mode for the current input channels and the bulk frames per block that go with it.
    void selectDmaInputMode();
    uint16_t mMixerIfStatus = 0; // bit 3 six-channel output mode, bit 4 stereo-mix mode
    // The input (post-processing) or output routing record.
    ChannelRouting& routing (bool input) { return input ? mRoutingIn : mRoutingOut; }
    ZqQuadPoleFilterData* mRiaa[2] = {};
    ZqQuadPoleFilterFunction mRiaaRun[2] = {};

    // The device data record: identity and up to 4 configurations; returns the configurations written.
    uint8_t getDeviceData (DeviceDataRecord& record);
    // The device's own record, refreshed first when asked (null when it could not be allocated).
    DeviceDataRecord* deviceData (bool refresh);
    // Alternate pruning over every configuration's audio streaming interfaces.
    void clearAlternatesWithChannels (uint32_t count);
    void clearFrequencyEverywhere (int32_t rate);
    void clearAlternatesWithResolution (uint32_t bits);

    // Interfaces and pipes chosen for the selected configuration.
    QVConfigurationDescriptor* mpSelectedConfiguration = nullptr;
    QVInterfaceDescriptor* mControlInterface = nullptr;
    QVInterfaceDescriptor* m_pcInInterface = nullptr;
    QVInterfaceDescriptor* m_pcOutInterface = nullptr;
    QVInterfaceDescriptor* mStatusInterface = nullptr;
    QVInterfaceDescriptor* mVendorInterface = nullptr;
    UsbPipe* m_pcInPipeIsoc = nullptr;
    UsbPipe* m_pcOutPipe = nullptr;
    UsbPipe* mBulkInPipe = nullptr;
    UsbPipe* m_pcBulkOutPipe = nullptr;
    UsbPipe* mFeedbackPipe = nullptr;
    UsbPipe* m_pcOutPipeKeepAlive = nullptr;
    UsbPipe* mInterruptAudioInPipe = nullptr;
    UsbPipe* mInterruptAudioOutPipe = nullptr;

    // The isochronous request rings of the four pipe roles, allocated at start for the lower stack.
    QVIsocRBRing mIsocInRing;
    QVIsocRBRing mIsocOutRing;
    QVIsocRBRing mFeedbackRing;
    QVIsocRBRing mKeepAliveRing;
    bool allocateIsocRings (CCHAR irpStackSize);
    QVFramePatternObserver mFramePattern;

    // Client files: kind 1 for "\IO_ASIO", 2 for the one "\IO_SINGLE_INSTANCE".
    QVDeviceFile* createFile (KeFile* keFile, int32_t kind, uint32_t flags);
    void deleteFile (QVDeviceFile* file);
    QVControlFile* createControlFile();
    void deleteControlFile (QVControlFile* controlFile);
    // A synchronised file joins the streaming slots (false when it cannot); the first starts the stream.
    bool incStreamingCounter (QVDeviceFile* file);
    void decStreamingCounter (QVDeviceFile* file);
    void detachAllFromStreamExcept (QVDeviceFile* file);
    // At DISPATCH_LEVEL: ready files are attached at the ring's current frame position.
    void dpcCheckAttachClients (void* context, AudioSM* ring);
    // Other client files that reported the same process id.
    int32_t countOtherClientsWithPid (const QVDeviceFile* file);
    void idleAudioInterfaces();
    // The standby interface's state byte (0 standby, 3 awake), sent to its interface 6.
    void sendStandbyState (uint8_t state);
    void startStreaming();
    // The set-up after a successful select-configuration; stackSize is the lower stack size plus one.
    void configure (CCHAR stackSize);
    void configureFramePatterns();
    UsbPipe* mStatusPipe = nullptr;
    StreamingFiles& streamingFiles() { return mStreamingFiles; }
    // Changed by the dispatch routines, read by every real-time pass's lock: atomic accesses.
    QVDeviceFile* singleInstanceFile() const { return __atomic_load_n (&mpSingleInstanceFile, __ATOMIC_ACQUIRE); }
    QVDeviceFile* soloFile() const { return mpSoloFile; }
    void setSoloFile (QVDeviceFile* file) { mpSoloFile = file; }
    int32_t fileCount() const { return mFiles.count(); }
    int32_t asioFileCount() const { return mAsioFileCount; }
    // A flag of the stream's state, set by its starts, stops and suspensions and read by the
    // completions and the service and work threads of every transport: each read an acquire load,
    // each change a release store.
    class StreamingFlag
    {
    public:
        StreamingFlag() = default;
        StreamingFlag (const StreamingFlag&) = delete;
        StreamingFlag& operator= (const StreamingFlag&) = delete;
        operator bool() const { return __atomic_load_n (&mOn, __ATOMIC_ACQUIRE); }
        StreamingFlag& operator= (bool on)
        {
            __atomic_store_n (&mOn, on, __ATOMIC_RELEASE);
            return *this;
        }

    private:
        bool mOn = false;
    };
    StreamingFlag mStreamingStarted;
    StreamingFlag mStreamingSuspended;
    // At DISPATCH_LEVEL on every service pass: wakes the pinned clients whose capture waits for them
    // and takes a changed performance mode into the running stream.
    void dpcCheckClientNotification (const StreamingFiles& files, const AudioSM& ring);
    // Forgets the driver-wide values of a previous load.
    static void driverLoaded();

    struct StreamingParams
    {
        uint32_t mReserved[2] = {};
        uint8_t mIsHighSpeed = 0;
        uint32_t mUSBHeartBeatTimeMS = 3;
        uint32_t mUSBHeartBeatFrames = 3;
        volatile uint32_t mPendingIn = 0, mPendingOut = 0, mPendingKeepAlive = 0, mPendingFeedback = 0;
        uint32_t mStreamingOMax = 3;
    } mStreamingParams;
    void clearPipes();

    // Steps of the service thread bank.
    void initNextTransactionKeepAlive();
    void initNextTransactionFeedback();
    void bulkAudioIn();
    void bulkAudioOut();

    // Bulk audio of the chip family's bulk-streaming devices (QVDeviceBulk.cpp).
    static constexpr int kBulkAudioSlots = 8;
    static constexpr int kBulkAudioInFlight = 7;
    static constexpr uint32_t kBulkDecodeChunk = 8; // units decoded and delivered at a time
    bool bindBulkAudioSlots (CCHAR irpStackSize);
    void bulkAudioRun();
    // Sets the current rate on the bulk input endpoint (else the interrupt input) and reads the clock
    // back; returns the rate read, 0 when none.
    uint32_t applyBulkRate();
    void startBulkTransfers();
    void stopBulkAudio (bool wait);
    int32_t bulkAudioInFlight (bool input) const;
    void bulkInpEvent (BulkAudioRB* slot, NTSTATUS status);
    void bulkOutEvent (BulkAudioRB* slot, NTSTATUS status);
    uint32_t rtsProcessBulkIn (AudioSM& ring);
    uint32_t dpcProcessBulkOut (StreamingFiles& list, BulkAudioRB* slot);
    static void rtsServiceBulkOutBulkIn (QVDevice* self);
    // MIDI bytes of the channel's ring 1 into byte 480 of the output units just ahead of the one the
    // device is taking (while the channel has no sender of its own).
    void rtsProcessBulkOutMIDI();
    bool bulkOutputCarriesMidi() const;
    bool bulkAudioSubmit (BulkAudioRB& slot, bool input);
    // Decodes the units of `slot` up to `available` that nobody has taken yet, in chunks; returns them.
    uint32_t decodeBulkUnits (AudioSM& ring, BulkAudioRB& slot, uint32_t available);
    static NTSTATUS bulkAudioInCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS bulkAudioOutCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    BulkAudioRB mBulkInSlots[kBulkAudioSlots];
    BulkAudioRB mBulkOutSlots[kBulkAudioSlots];
    uint32_t mBulkInSequence = 1, mBulkOutSequence = 1;
    uint32_t mBulkLastOutSequence = 0, mBulkLastOutFrame = 0;
    uint32_t mRtsBulkTiming = 4410; // output units per second
    uint8_t mBulkLastControlByte = 0;
    int32_t mEncoderCarry = 0;
    uint64_t mBulkInDecodedUnits = 0, mBulkOutEncodedUnits = 0;

    // The asynchronous vendor data port of the link instruments.
    AsyncPort& asyncPort() { return mAsyncPort; }

    // Audio over interrupt endpoints (QVDeviceInterrupt.cpp).
    static constexpr uint32_t kInterruptSideBytes = 65536;
    void interruptAudioRun();
    void interruptAudioIn();
    bool interruptAudioOut();
    void interruptOutProcess_Zandorix (StreamingFiles& files, AudioInterruptRB* block);
    // Other devices' output: the chip family's lane-format pieces with their control tails, else the
    // generic fill; false when the frame difference counter finds the stream broken.
    bool interruptOutProcessRegular (StreamingFiles& files, AudioInterruptRB* block);
    // Other devices' input: 512-byte lane-format units, else the isochronous decoder; returns the frames.
    uint32_t interruptInputRegular (AudioSM& ring, AudioInterruptRB* block);
    // The bulk-streaming list's devices carry the lane format over their interrupt endpoints too.
    bool usesDmaInterruptCodecs() const;
    // A MIDI byte (or 0xFD) at `at` of an output piece and 0xFD after it; returns the last byte written.
    uint32_t writeControlTail (uint8_t* piece, uint32_t at);
    void interruptInpEvent (AudioInterruptRB* block, NTSTATUS status);
    void interruptOutEvent (NTSTATUS status);
    void stopInterruptAudio (bool wait);
    static NTSTATUS interruptAudioInCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS interruptAudioOutCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    InterruptAudio mInterruptIn { this };
    InterruptAudio mInterruptOut { this };
    uint16_t mInterruptOutCounter = 0; // running frame count of the second-generation output units
    uint32_t mInterruptBadUnits = 0;   // input units whose frame count did not fit their room
    uint8_t* mpInterruptSideBuffer = nullptr;

    // Isochronous streaming (QVDeviceStreaming.cpp, QVDeviceIsoc.cpp, QVDeviceOutput.cpp) -----------

    // full: also cancels and waits for every request (PASSIVE_LEVEL only).
    void stopStream (bool full, const char* origin);
    void resumeStreaming();
    // The client-mix routines for the device's sample form: float samples are copied as they are.
    void chooseMixRoutines();
    bool suspendStreaming();
    void stopAudioRequests();
    void setStreamingStarted (bool on, const char* origin);
    void isocAudioRun (bool outputOnly);
    void irqlOnStreamBroken (const char* origin);
    void onFramepatternLocked() override;
    void onCompletedInput();
    void onCompletedOutput();
    void onCompletedKeepAlive();
    void onCompletedFeedback();
    bool isDevicePresent();
    void checkDeviceConnected();

    void requestIsocIn();
    void requestIsocInZandorix();
    bool requestIsocOut();
    bool requestIsocOut_Only();
    void requestIOFeedback();
    void requestIOKeepAlive();
    void initNextTransactionInRegular();
    void initNextTransactionInZandorix();
    void onIsocInComplete (QVIsocRB* block);
    void onIsocInCompleteZandorix (QVIsocRB* block);
    void rtsProcessIsocInWithRB (AudioSM& sm, QVIsocRB* block);
    void rtsProcessIsocInWithRBZandorix (AudioSM& sm, QVIsocRB* block);
    uint32_t rtsIsocInputRegular (AudioSM& sm, IsocInputBlock& packets);
    uint32_t rtsIsocInputZandorix (AudioSM& sm, IsocInputBlock& packets);
    void rtsDeliverInput (AudioSM& sm, int32_t* frames, uint32_t count, const uint8_t* privateData);
    // Input-only streams: the packets of the submitted input blocks whose frames have passed, decoded
    // before the blocks complete (frames delivered); the service routine that runs it once per frame.
    uint32_t rtsProcessIsocIn (AudioSM& sm);
    static void rtsServiceIsocIn (QVDevice* self);
    void onFeedbackRead (QVIsocRB* block, const uint32_t* values, uint32_t count);
    void scheduleService (QVIsocRB* block);
    void rtsProcessVirtualWdmIO (uint32_t frames);

    // Output service.
    bool rtsPrepareService (StreamingFiles& list, AudioSM** ringOut, bool force);
    uint64_t rtsProcessIsocOutDirect (StreamingFiles& list, QVIsocRB* block, uint32_t& framesOut, uint32_t length);
    void mixClientOutput (StreamingFiles& list, uint8_t* destination, uint32_t frames);
    void fillZandorixIsocOutPacket (StreamingFiles& list, uint8_t* packet);
    void fillZandorixInterruptOutPacket (StreamingFiles& list, uint8_t* packet);
    void onIsocOutComplete (QVIsocRB* block);
    void refillIsocOut (QVIsocRB* block);
    static void updatePeaks (const int32_t* samples, uint32_t channels, uint32_t frames, int32_t* peaks);
    void readLevelInfo (uint8_t* buffer);
    void readLevelInfoEx (uint8_t* buffer);
    void readLevelInfoExtended (uint8_t* buffer);
    void attachLevelInfoEx();
    void detachLevelInfoEx();
    void readHidReport (uint8_t* record);

    // Bytes of a link generation 1 output packet before its audio.
    static constexpr uint32_t kLinkOutHeaderBytes = 104;
    static constexpr uint32_t kLinkOutPrivateBytes = 98;
    // Private bytes of a link generation 2 output unit (4 a frame, from byte 4).
    static constexpr uint32_t kLink2OutPrivateBytes = 28;
    static constexpr uint32_t kMaxInputErrors = 40;
    static constexpr uint32_t kMaxInputErrorsNoDigital = 320;
    static constexpr int32_t kMaxFeedbackErrors = 40;
    static constexpr int32_t kMaxFeedbackErrorsAtStart = 20;
    static constexpr uint32_t kMaxStartStopChanges = 200;

    uint8_t mStartPhase = 0; // set at each resume, cleared by the feedback completion (atomic accesses)
    uint32_t mStreamStartLoopCount = 0;
    int32_t mStreamBrokenCount = 0;
    // The next planned frame of each request kind, under the streaming files' spin lock.
    uint32_t mNextInFrame = 0, mNextOutFrame = 0, mNextFeedbackFrame = 0, mNextKeepAliveFrame = 0;
    int32_t mIsocInNumErrors = 0;
    int32_t mFeedbackErrors = 0; // counted and cleared by the feedback completions (atomic accesses)
    volatile int32_t mFeedbackSizeErrors = 0;
    FrameDiffCounter mFrameDiffCounter;
    uint64_t mTotalFrames = 0;
    uint32_t mRtsCurrentFrame = 0, mRtsLastFrame = 0xFFFFFFFF;
    uint32_t mOutputFrameCount = 0; // running count of link generation 1 output headers
    int32_t mLevels[64] = {};       // 32 input peaks, 32 output peaks
    volatile int32_t mLevelMeteringOn = 0;
    FieldRecorderFormat mFieldRecorder {}; // filled at the descriptor fix-ups for the field recorder only
    AudioSampleRoutine mPfnAudioInt32Copy = nullptr;
    void (*mPfnMixFinish) (int32_t* samples, uint32_t count) = nullptr;
    // Buffers of the real-time paths, allocated at the first resume.
    int32_t* mpDMAAudioInBuffer = nullptr;
    int32_t* mMixBuffer = nullptr;
    uint8_t mPrivateOut[kLinkOutPrivateBytes] = {}; // the private output area, kept by the driver
    uint8_t mRtLogged = 0;                          // bit 0: the per-start notes of the real-time path
    uint8_t mIsocInAndOut = 0;
    volatile int32_t mStreamingDoneReported = 0; // the end of a stopped stream is reported once
    uint32_t mInputPrivateBytes = 0;

    // DSP mixer interfaces and other makers' device extras (QVDeviceMixerIf.cpp) ---------------------

    // The stream operations these functions need, given by the streaming engine. Without them the
    // stream counts as stopped: a suspension fails and nothing is repaired.
    struct StreamHooks
    {
        virtual ~StreamHooks() = default;
        virtual bool streamRunning() = 0;
        virtual bool suspendStreaming (const char* origin) = 0;
        virtual void resumeStreaming (const char* origin) = 0;
        virtual void irqlOnStreamBroken (const char* origin) = 0;
    };
    void setStreamHooks (StreamHooks* hooks) { mpStreamHooks = hooks; }
    // The hooks of the device's own stream, installed at construction.
    struct OwnStreamHooks : StreamHooks
    {
        QVDevice* mpDevice = nullptr;
        bool streamRunning() override;
        bool suspendStreaming (const char* origin) override;
        void resumeStreaming (const char* origin) override;
        void irqlOnStreamBroken (const char* origin) override;
    } mOwnStreamHooks;

    // The client outputs of one real-time pass, as the output mix reads them.
    struct MixerIfSources
    {
        virtual ~MixerIfSources() = default;
        virtual uint32_t lockedCount() = 0;
        // The first file's samples copied, or all files summed, into `to` (frames x channels).
        virtual void copyFirst (int32_t* to, uint64_t position, uint32_t frames, uint32_t channels) = 0;
        virtual void mixAll (int32_t* to, uint64_t position, uint32_t frames, uint32_t channels) = 0;
    };

    struct MixerIfData
    {
        uint8_t switches = 0;
        uint8_t panelState = 0; // 0 idle, 1 armed, 2 started
        uint64_t panelPressTime = 0;
        uint8_t extendedLevels[2][64] = {};
        uint32_t extendedLevelIndex = 0;
    };

    bool isMixerIfMixer() const;
    bool isMixerIfStereoMixMode() const;
    bool isMixerIf6ChannelOutMode() const;
    MixerModel& mixerModel() { return mMixerModel; }
    MixerModel& storedMixerModel() { return mStoredMixerModel; }
    MixerWorkMatrix& mixerWorkMatrix() { return mWorkMatrix; }
    const MixerIfData& mixerIfData() const { return mMixerIfData; }
    uint16_t mixerIfStatusWord() const { return mMixerIfStatus; }
    // The first read of the device's settings: both records initialised, the stored one loaded.
    void loadMixerBinaries();
    void readMixerEffects (MixerModelRecord& record);
    void writeMixerEffects (MixerModelRecord& record);
    void saveMixerBinaries();
    bool onSwitchesChanged (uint8_t switches, bool fromDevice) override;
    bool readMixerIfSwitches();
    void setMixerIfStatusWord (uint16_t word) override;
    uint8_t* extendedLevelBlock (uint32_t index) override { return mMixerIfData.extendedLevels[index & 1]; }
    uint32_t& extendedLevelIndex() override { return mMixerIfData.extendedLevelIndex; }
    // wValue in the low half, wIndex in the high half; bit 6 of wIndex is the stereo-mix mode.
    uint32_t mixerIfEControl();
    bool setMixerIfEControl (uint32_t word, bool force);
    uint16_t setMixerIfEWValue (uint16_t wValue, bool force);
    bool readUC3UserFlash (UserFlashRecord* record);
    bool writeUC3UserFlash (UserFlashRecord* record);
    void setCpldByte (uint8_t value);
    bool writeRateRegister (uint8_t code);

    // The premixer mix of one output block of N client channels into the MixerIf output buffer.
    // Real-time path.
    int32_t* mixerIfAMixer_2CH (const int32_t* clientOutput, uint32_t frames);
    int32_t* mixerIfAMixer_4CH (const int32_t* clientOutput, uint32_t frames);
    int32_t* mixerIfAMixer_6CH (const int32_t* clientOutput, uint32_t frames);
    // The output of the locked files through the MixerIf software mixer, encoded into `destination`.
    // Real-time path.
    void mixMixerIfOutput (MixerIfSources& list, uint8_t* destination, uint32_t frames);
    static void updateMixerIfPeaks (const int32_t* samples, uint32_t channels, uint32_t frames, int32_t* peaks);
    // Output peaks the mixes raise (32 entries); null while level metering is off.
    int32_t* mpMixerIfOutputPeaks = nullptr;
    uint64_t mMixerIfTotalFrames = 0;

    // The set-up steps of these devices after each configuration, in their order.
    void configureMixerIfControl();
    void configureMixerModel();
    void configureMixerIfChannels();
    void configureCpldByte();
    // The start-up requests of the first 24-bit high-byte-first interface: its input selection and
    // the rates of both directions as its clock selection wants them.
    void prepareBe24IfStart();

    // Dispatch record and format, map, option and controls setters (QVDeviceDispatch.cpp,
    // QVDeviceSetters.cpp) ------------------------------------------------------------------------

    // 0 (success) returns the whole record to the caller.
    NTSTATUS onDispatch (DispatchRecord& record);
    // Commands that concern the calling client file (null: STATUS_NO_SUCH_FILE).
    NTSTATUS dispatchStreaming (QVDeviceFile* file, DispatchRecord& record);
    // A closing client file stops being the streaming client and the solo file.
    void forgetClientFile (QVDeviceFile* file);
    QVDeviceFile* streamingClientFile() const { return mpStreamingClientFile; }

    void setChannels (const StreamFormat& wanted);
    void setZandorixChannelMap (const ChannelMaps& map, bool writeToDevice);
    void writeChannelMapsToDevice();
    // Reads the format at 4..23 and the map at 24..87 and writes the effective ones back.
    void setZandorixConfigAndChannelMap (DispatchRecord& record);
    void setDeviceFrequency (uint32_t rate);
    void setSelectors (uint8_t* record);
    uint32_t setClockSource (uint32_t value);
    uint32_t setUsb1Mode (uint32_t value);
    uint32_t setDigitalOutMode (uint32_t value);
    uint32_t setDigitalOutSelector (uint32_t value);
    bool updateAjInputSelector (uint8_t* out, bool force);
    NTSTATUS writeDigitalOutChannelStatus();
    NTSTATUS writeDigitalOutSelector();
    bool requestReenumerate (bool modeChange);
    void selectStreamingAlternates();
    void saveSettings();
    // The device's controls as read at set-up, the stored user values applied over them.
    void setUpDeviceControls();
    // Cleared by a change that needs the pipes prepared again.
    bool mPipesPrepared = false;

    // The control and MIDI channel (QVDeviceMidi.cpp) ---------------------------------------------------
    AjGroups ajGroups() const;
    void onAjInPipeHalted() override;
    void ajMidiIn (AjInLayout layout, const uint8_t* data, uint32_t length) override;
    uint32_t ajStreamRate() const override;
    uint32_t ajBulkOutFramesPerBlock() const override { return mRtsBulkOutFramesPerBlock; }
    void midiInM4C1 (const uint8_t (&packet)[5]) override;
    AJ mAj { *this, AjGroups {} };

private:
    template <int N>
    int32_t* mixerIfAMixer (const int32_t* clientOutput, uint32_t frames);
    bool sendMixerBlock (uint8_t request, const void* data, ULONG length, ULONG* sent = nullptr);
    bool userFlash (UserFlashRecord* record, bool write);
    void notifyAndRepairLayout (const char* origin, bool repair);

    StreamHooks* mpStreamHooks = nullptr;
    MixerIfData mMixerIfData;
    MixerModel mMixerModel;
    MixerModel mStoredMixerModel;
    MixerWorkMatrix mWorkMatrix = {};
    int32_t* mMixerIfMixBuffer = nullptr; // the client mix of a chunk (256 KB)
    int32_t* mMixerIfOutBuffer = nullptr; // the device mix of a chunk (256 KB)
    uint8_t mCpldBusy = 0;
    uint32_t mMixerIfLoggedChannels = ~0u;
    bool streamRunning() const;
    bool suspendStream (const char* origin);
    void resumeStream (const char* origin);
    void restartKernelDevice();
    QVDeviceFile* mpStreamingClientFile = nullptr;

    ObjectList mFiles;
    QVDeviceFile* mpSingleInstanceFile = nullptr;
    QVDeviceFile* mpSoloFile = nullptr;
    int32_t mAsioFileCount = 0;
    QVControlFile* mControlFiles[4] = {};
    StreamingFiles mStreamingFiles;
    struct CodecRecord
    {
        int32_t value[kCodecRegisters];
        uint8_t loaded[kCodecRegisters];
    };
    bool codecIndexValid (uint32_t codec) const;
    PCWSTR codecKey (uint32_t codec) const;

    QVKernelDevice* mpKernelDevice;
    KernelThreadBank mThreadBank;
    CodecRecord mCodecRegisters[2] = {};
    DeviceDescriptorRecord mDeviceDescriptor {};
    bool mbHighSpeedBus = false;
    NTSTATUS mHardwareFailure = STATUS_SUCCESS;
    bool mFirmwareUpdateMode = false;
    ObjectList mConfigurations;
    QVConfigurationDescriptor* mBuiltinConfiguration = nullptr;
    uint32_t mFirmwareVersion = 0;
    char mFirmwareText[16] = {};
    uint64_t mUid = 0;
    char mDeviceName[kDeviceNameBytes] = {};
    char mDeviceStrings[3][kDeviceStringBytes] = {};
    bool mFirstDescriptorRead = true;
    bool mDriverSetupActive = false;
    uint8_t mCpldByte = 0;
    DeviceDataRecord* mpDeviceData = nullptr;
    int32_t mDmaEncoderSlot = -1;
    int32_t mDmaDecoderSlot = -1;
    ZqQuadPoleFilterData mRiaaStorage[2];
    uint32_t mFormatCount = 0;
    FormatEntry mFormats[kMaxFormats] = {};
    ChannelRouting mRoutingIn;
    ChannelRouting mRoutingOut;
    DeviceSettings m_cSettings;
    AsyncPort mAsyncPort;
};

// Test seam: called by bulkAudioIn and bulkAudioOut on the thread that sends the request, between
// their stream check and their slot claim (null, the default: nothing is called).
using BulkClaimHook = void (*) (QVDevice* device, bool input);
void setBulkClaimHookForTests (BulkClaimHook hook);
// Test seam: called by bulkAudioIn and bulkAudioOut on the thread that sends the request once its
// slot is claimed, before the request goes down (null, the default: nothing is called).
void setBulkClaimedHookForTests (BulkClaimHook hook);
