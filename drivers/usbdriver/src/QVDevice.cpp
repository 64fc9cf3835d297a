#include "QVDevice.h"

#include "QVDeviceFile.h"
#include "QvDriverSM.h"

#include "DescriptorFixups.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"

#include "usbdriver/DeviceGroups.h"

#include "zqcore/core.h"
#include "zqcore/keregistry.h"

namespace
{
const char16_t* const kDefaultServiceKey = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB";
const char16_t* const kCodecKeys[2] = { u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\WM8776_1",
                                        u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\WM8776_2" };
const char16_t* const kRegisterNames[QVDevice::kCodecRegisters] = { u"0",  u"1",  u"2",  u"3",  u"4",  u"5",  u"6",  u"7",
                                                                    u"8",  u"9",  u"10", u"11", u"12", u"13", u"14", u"15",
                                                                    u"16", u"17", u"18", u"19", u"20", u"21", u"22", u"23" };
constexpr ULONG kTagControlFile = 0x6C724351; // "QCrl"
constexpr uint8_t kVendorRequestUid = 0;
constexpr uint8_t kVendorRequestName = 1;
constexpr uint8_t kVendorRequestFirmware = 86;
constexpr uint8_t kVendorRequestCodec = 65;
} // namespace

QVDevice::QVDevice (void*, PCWSTR serviceKeyPath, QVKernelDevice* kernelDevice, bool setupActive)
    : mpKernelDevice (kernelDevice), mDriverSetupActive (setupActive)
{
    mRoutingIn.reset();
    mRoutingOut.reset();
    mIsocInRing.init (10);
    mIsocOutRing.init (5);
    mFeedbackRing.init (10);
    mKeepAliveRing.init (10);
    mStreamingFiles.init();
    mCpldByte = uint8_t (registryGetLong (serviceKeyPath ? serviceKeyPath : kDefaultServiceKey, u"CpldByte", 0));
    mBuiltinConfiguration = new QVConfigurationDescriptor();
    mThreadBank.init (this, true);
    mOwnStreamHooks.mpDevice = this;
    setStreamHooks (&mOwnStreamHooks);
    mpDeviceData = static_cast<DeviceDataRecord*> (Core::memAlloc (sizeof (DeviceDataRecord)));
    if (mpDeviceData)
        Core::memZero (mpDeviceData, sizeof (DeviceDataRecord));
    mMixerModel.init (nullptr, nullptr, false);
    MixerModel::resetChannels (mWorkMatrix);
    mMixerIfMixBuffer = static_cast<int32_t*> (Core::memAlloc (kMixerIfBufferBytes));
    mMixerIfOutBuffer = static_cast<int32_t*> (Core::memAlloc (kMixerIfBufferBytes));
    mpDMAAudioInBuffer = static_cast<int32_t*> (Core::memAlloc (kMixerIfBufferBytes));
    mMixBuffer = static_cast<int32_t*> (Core::memAlloc (kMixerIfBufferBytes));
    mpInterruptSideBuffer = static_cast<uint8_t*> (Core::memAlloc (kInterruptSideBytes));
}

QVDevice::~QVDevice()
{
    mAsyncPort.term();
    mAj.close();
    // Files whose handles outlive the device lose it: their handles close without it.
    for (int32_t i = 0; i < mFiles.count(); ++i)
    {
        auto* f = static_cast<QVDeviceFile*> (mFiles.get (i));
        if (f->keFile())
            f->keFile()->mpDeviceFile = nullptr;
        f->mpDevice = nullptr;
    }
    mStreamingFiles.term();
    mFiles.clear();
    for (QVControlFile*& c : mControlFiles)
        if (c)
        {
            ExFreePoolWithTag (c, kTagControlFile);
            c = nullptr;
        }
    m_cSettings.save (mRoutingIn.map, mRoutingOut.map);
    m_cSettings.saveControls();
    saveMixerBinaries();
    mConfigurations.clear();
    mThreadBank.stop();
    mIsocInRing.free();
    mIsocOutRing.free();
    mFeedbackRing.free();
    mKeepAliveRing.free();
    registrySetLong (serviceKeyPath() ? serviceKeyPath() : kDefaultServiceKey, u"CpldByte", mCpldByte);
    delete mBuiltinConfiguration;
    mBuiltinConfiguration = nullptr;
    Core::memFree (mpDeviceData);
    mpDeviceData = nullptr;
    Core::memFree (mMixerIfMixBuffer);
    mMixerIfMixBuffer = nullptr;
    Core::memFree (mMixerIfOutBuffer);
    mMixerIfOutBuffer = nullptr;
    Core::memFree (mpDMAAudioInBuffer);
    mpDMAAudioInBuffer = nullptr;
    Core::memFree (mMixBuffer);
    mMixBuffer = nullptr;
    mInterruptIn.term();
    mInterruptOut.term();
    Core::memFree (mpInterruptSideBuffer);
    mpInterruptSideBuffer = nullptr;
}

void QVDevice::setDeviceDescriptor (const void* descriptor, uint32_t length)
{
    if (descriptor)
        loadDeviceSettings (descriptor, length);
}

// Client files -------------------------------------------------------------------------------------

QVDeviceFile* QVDevice::createFile (KeFile* keFile, int32_t kind, uint32_t flags)
{
    if (kind == QVDeviceFile::kSingleInstance && mpSingleInstanceFile)
    {
        DbgPrint ("QVDevice::createFile single Instance file already created\n");
        return nullptr;
    }
    auto* file = new QVDeviceFile (this, keFile, kind, flags);
    if (!file)
        return nullptr;
    if (identity().is (UsbDeviceGroups::kStandbyIf))
        selectStreamingAlternates();
    if (!mFiles.add (file))
    {
        delete file;
        return nullptr;
    }
    if (kind == QVDeviceFile::kAsio)
        ++mAsioFileCount;
    if (kind == QVDeviceFile::kSingleInstance)
    {
        DbgPrint ("QVDevice::createFile assign single Instance file\n");
        __atomic_store_n (&mpSingleInstanceFile, file, __ATOMIC_RELEASE);
    }
    return file;
}

void QVDevice::deleteFile (QVDeviceFile* file)
{
    DbgPrint ("%s %p\n", "QVDevice::deleteFile", static_cast<void*> (file));
    // The streaming-client token and the solo choice of this file go with it.
    forgetClientFile (file);
    if (file)
    {
        const int32_t kind = file->type();
        mStreamingFiles.removeFile (file);
        file->detach();
        if (mFiles.remove (file))
        {
            DbgPrint ("%s call delete pcFile\n", "QVDevice::deleteFile");
            if (file->canDelete())
                delete file;
        }
        if (file == mpSingleInstanceFile)
        {
            __atomic_store_n (&mpSingleInstanceFile, static_cast<QVDeviceFile*> (nullptr), __ATOMIC_RELEASE);
            DbgPrint ("QVDevice::deleteFile release single Instance file\n");
        }
        if (kind == QVDeviceFile::kAsio)
            --mAsioFileCount;
    }
    if (mFiles.count() == 0)
        idleAudioInterfaces();
}

QVControlFile* QVDevice::createControlFile()
{
    for (QVControlFile*& slot : mControlFiles)
    {
        if (slot)
            continue;
        auto* c = static_cast<QVControlFile*> (ExAllocatePoolWithTag (NonPagedPool, sizeof (QVControlFile), kTagControlFile));
        if (!c)
            return nullptr;
        *c = {};
        if (mpKernelDevice)
            mpKernelDevice->ioIncrement();
        slot = c;
        return c;
    }
    return nullptr;
}

void QVDevice::deleteControlFile (QVControlFile* controlFile)
{
    if (!controlFile)
        return;
    for (QVControlFile*& slot : mControlFiles)
        if (slot == controlFile)
        {
            slot = nullptr;
            ExFreePoolWithTag (controlFile, kTagControlFile);
            if (mpKernelDevice)
                mpKernelDevice->ioDecrement();
            return;
        }
}

bool QVDevice::incStreamingCounter (QVDeviceFile* file)
{
    if (!file || !mStreamingFiles.attachFile (file))
        return false;
    if (!mStreamingStarted && !mStreamingSuspended)
    {
        DbgPrint ("QVDevice::incStreamingCounter start streaming\n");
        startStreaming();
    }
    return true;
}

void QVDevice::decStreamingCounter (QVDeviceFile* file)
{
    if (mStreamingFiles.removeFile (file) == 0)
    {
        DbgPrint ("INFO: %s streaming filecount dropped to zero\n", "QVDevice::decStreamingCounter");
        stopStream ("QVDevice::decStreamingCounter");
    }
}

void QVDevice::detachAllFromStreamExcept (QVDeviceFile* keep)
{
    // Every other file leaves the streaming slots; its memory stays locked until its own detach.
    for (const StreamingFiles::Slot& slot : mStreamingFiles.mSlots)
    {
        QVDeviceFile* f = slot.mpFile;
        if (f && f != keep)
            mStreamingFiles.removeFile (f);
    }
}

void QVDevice::dpcCheckAttachClients (void*, AudioSM* ring)
{
    if (KeGetCurrentIrql() != DISPATCH_LEVEL)
        DbgPrint ("QVDevice::dpcCheckAttachClients WARNING: irql is %d. expected DISPATCH_LEVEL.\n", int (KeGetCurrentIrql()));
    if (!ring)
        return;
    const uint32_t position = __atomic_load_n (&ring->mWritePosition, __ATOMIC_ACQUIRE);
    mStreamingFiles.dpcAttachReadyFiles (position, position);
}

namespace
{
// The smallest notification size of the woken clients, logged when it changes: one value for the
// driver, forgotten when it loads.
int32_t sLastSmallest = -1;
} // namespace

void QVDevice::driverLoaded() { __atomic_store_n (&sLastSmallest, -1, __ATOMIC_RELAXED); }

void QVDevice::dpcCheckClientNotification (const StreamingFiles& files, const AudioSM& ring)
{
    int32_t smallest = 0x7FFFFFFF;
    if (mpKernelDevice && mpKernelDevice->dpcNotifyAudioSubDevices())
        smallest = 8192;
    for (int32_t i = 0; i < files.lockedCount(); ++i)
        if (QVDeviceFile* f = files.lockedFile (i))
        {
            f->dpcTriggerSync (ring);
            if (const XSharedMemory* m = f->lockedMemory())
                smallest = m->mNotificationThreshold < smallest ? m->mNotificationThreshold : smallest;
        }
    if (smallest != 0x7FFFFFFF && smallest != __atomic_load_n (&sLastSmallest, __ATOMIC_RELAXED))
    {
        __atomic_store_n (&sLastSmallest, smallest, __ATOMIC_RELAXED);
        DbgPrint ("%s smallestBufferSize is now:%d\n", "QVDevice::dpcCheckClientNotification", int (smallest));
    }

    PerformanceMode& mode = m_cSettings.mDeviceSettings.mPerformanceMode;
    StreamingParams& p = mStreamingParams;
    if (mode.mLength != p.mUSBHeartBeatTimeMS)
    {
        if (mode.mLength >= 1 && mode.mLength <= 5)
            p.mUSBHeartBeatTimeMS = mode.mLength;
        else
            mode.mLength = p.mUSBHeartBeatTimeMS;
        p.mUSBHeartBeatFrames = p.mUSBHeartBeatTimeMS * (p.mIsHighSpeed ? 8 : 1);
        DbgPrint ("mStreamingParams.mUSBHeartBeatTimeMS changed to :%d(%d) MS\n", int (p.mUSBHeartBeatTimeMS), int (p.mUSBHeartBeatFrames));
    }
    if (mode.mCount != p.mStreamingOMax)
    {
        if (mode.mCount >= 2 && mode.mCount <= 4)
        {
            p.mStreamingOMax = mode.mCount;
            DbgPrint ("mStreamingParams.mStreamingOMax changed to :%d\n", int (p.mStreamingOMax));
        }
        else
        {
            mode.mCount = p.mStreamingOMax;
        }
    }
}

int32_t QVDevice::countOtherClientsWithPid (const QVDeviceFile* file)
{
    if (!file)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < mFiles.count(); ++i)
    {
        auto* other = static_cast<QVDeviceFile*> (mFiles.get (i));
        if (other && other != file && other->mClientPid == file->mClientPid)
            ++n;
    }
    return n;
}

void QVDevice::idleAudioInterfaces()
{
    if (!mpKernelDevice)
        return;
    if (m_pcInInterface)
        mpKernelDevice->selectInterface (false, m_pcInInterface, m_pcInPipeIsoc);
    if (m_pcOutInterface)
        mpKernelDevice->selectInterface (false, m_pcOutInterface, m_pcOutPipe);
    sendStandbyState (0);
    DbgPrint ("QVDevice::idleAudioInterfaces\n");
}

void QVDevice::sendStandbyState (uint8_t state)
{
    if (!mpKernelDevice || !identity().is (UsbDeviceGroups::kStandbyIf))
        return;
    using KD = QVKernelDevice;
    ULONG length = 1;
    mpKernelDevice->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToInterface, 1, 0, 6, &state, &length, false, 5);
}

void QVDevice::configure (CCHAR stackSize)
{
    m_cSettings.mDeviceSettings.options.digitalRate = 0;
    // The chip family's clock and digital-lock state, and its digital-output selector.
    if (identity().isKvbFamilyDevice())
        updateAjInputSelector (nullptr, false);
    writeDigitalOutSelector();
    if (hasHardwareFailure())
        return;
    if (!mInterruptIn.allocate (stackSize) || !mInterruptOut.allocate (stackSize))
        DbgPrint ("ALERT QVDevice::configure - the interrupt audio requests could not be allocated\n");
    if (!mAsyncPort.allocateSlots (stackSize, mpKernelDevice ? mpKernelDevice->lowerDriver() : nullptr))
        DbgPrint ("ALERT QVDevice::configure - the data port's transfer slots could not be allocated\n");
    mAj.open (stackSize, mbHighSpeedBus);
    loadCodecRegisters();
    idleAudioInterfaces();
    // The DSP mixer interfaces' control and mixer model.
    configureMixerIfControl();
    configureMixerModel();

    // The layouts follow the stream format; the mixer interfaces then set their device channels.
    const StreamFormat& f = streamFormat();
    mIns.set (f.inChannels, f.inChannels, f.inRes);
    mOuts.set (f.outChannels, f.outChannels, f.outRes);
    configureMixerIfChannels();
    chooseIsoOutEncoder();
    chooseInputPostProcessing();
    chooseIsoInDecoder();

    mIsocInRing.bindPipe (m_pcInPipeIsoc && m_pcInPipeIsoc->isIn() ? m_pcInPipeIsoc : nullptr);
    mIsocOutRing.bindPipe (m_pcOutPipe && !m_pcOutPipe->isIn() ? m_pcOutPipe : nullptr);
    mFeedbackRing.bindPipe (mFeedbackPipe);
    mKeepAliveRing.bindPipe (m_pcOutPipeKeepAlive);
    if (mBulkInPipe || m_pcBulkOutPipe)
        bindBulkAudioSlots (stackSize);

    if (identity().is (UsbDeviceGroups::kClassMuteIf) && mControlInterface && mpKernelDevice)
    {
        uint8_t unmute = 0;
        ULONG length = 1;
        mpKernelDevice->deviceRequest (0, 0x20, 1, 1, 0x0100, 0x1200, &unmute, &length, false, 5);
    }
    mStatusPipe = mStatusInterface ? mStatusInterface->findInterruptInPipe() : nullptr;
    configureCpldByte();
    setUpDeviceControls();
    if (identity().is (UsbDeviceGroups::kRateReapplyIf))
    {
        const uint32_t rate = streamFormat().rate;
        m_cSettings.mDeviceSettings.channels.rate = 0;
        setDeviceFrequency (rate);
    }
    if (mStreamingSuspended)
    {
        mStreamingSuspended = false;
        startStreaming();
    }
}

void QVDevice::configureFramePatterns()
{
    const UsbDeviceId id = identity();
    InitFramePattern (mFramePattern, streamFormat().rate, mIns.sampleBytes, mIns.deviceChannels, mOuts.sampleBytes, mOuts.deviceChannels,
                      m_cSettings.mQuirks.highSpeed != 0, &id);
}

bool QVDevice::allocateIsocRings (CCHAR irpStackSize)
{
    const bool highSpeed = mbHighSpeedBus;
    bool ok = mIsocInRing.allocate (highSpeed, irpStackSize);
    ok = mIsocOutRing.allocate (highSpeed, irpStackSize) && ok;
    ok = mFeedbackRing.allocate (highSpeed, irpStackSize) && ok;
    ok = mKeepAliveRing.allocate (highSpeed, irpStackSize) && ok;
    if (!ok)
        DbgPrint ("ALERT QVDevice::allocateIsocRings failed\n");
    return ok;
}

void QVDevice::setHighSpeedBus (bool highSpeed)
{
    mbHighSpeedBus = highSpeed;
    if (highSpeed)
        m_cSettings.mQuirks.setBusSpeed (mDeviceDescriptor.bMaxPacketSize0 == 9 ? 1 : 0);
}

void QVDevice::onHardwareDeviceFailure (NTSTATUS status)
{
    if (mpKernelDevice && mpKernelDevice->driverSetupActive())
    {
        DbgPrint ("QVDevice::onHardwareDeviceFailure - ignore during installation\n");
        return;
    }
    DbgPrint ("QVDevice::onHardwareDeviceFailure status:%08X\n", unsigned (status));
    // A device that is gone stays gone, also when two completions report at once.
    const NTSTATUS failure = status == STATUS_SUCCESS ? STATUS_UNSUCCESSFUL : status;
    NTSTATUS now = __atomic_load_n (&mHardwareFailure, __ATOMIC_ACQUIRE);
    while (now != STATUS_DEVICE_NOT_CONNECTED &&
           !__atomic_compare_exchange_n (&mHardwareFailure, &now, failure, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
    }
}

void QVDevice::stopStream (const char* origin) { stopStream (KeGetCurrentIrql() == PASSIVE_LEVEL, origin); }

void QVDevice::deviceUnplugged()
{
    mAsyncPort.term();
    stopStream ("QVDevice::deviceUnplugged");
    // The clients' blocks go back now; the file objects stay until their handles close.
    for (int32_t i = 0; i < mFiles.count(); ++i)
        if (auto* f = static_cast<QVDeviceFile*> (mFiles.get (i)))
            f->terminateSharedResources();
}

void QVDevice::stcNotify (uint32_t code, uint32_t value)
{
    DbgPrint ("QVDevice::stcNotify what:%d value:%d\n", int (code), int (value));
    QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    if (!sm)
    {
        DbgPrint ("QVDevice::stcNotify !mpDriverSM\n");
        return;
    }
    sm->notifyFiles (code, value);
    for (QVControlFile* c : mControlFiles)
        if (c && c->mpKeFile)
        {
            DbgPrint ("mControlFiles[i]->mpKeFile->stcNotify(what,value);\n");
            c->mpKeFile->stcNotify (code, value);
        }
}

// Set-up reads -------------------------------------------------------------------------------------

bool QVDevice::addConfigurationDescriptor (const void* data, uint32_t length)
{
    if (!data)
        return false;
    QVConfigurationDescriptor* configuration = new QVConfigurationDescriptor();
    if (!configuration)
        return false;
    if (!configuration->parse (data, length, identity()) || !mConfigurations.add (configuration))
    {
        delete configuration;
        return false;
    }
    return true;
}

void QVDevice::applyConfigurationFixups()
{
    const UsbDeviceId id = identity();
    const bool recorder = isFieldRecorder (id);
    mFieldRecorder = {};
    if (!id.isTandemlinkDevice() && !id.isKvbDevice() && !recorder)
        return;
    DescriptorFixupDevice device { m_cSettings.mQuirks };
    device.streamingMode = uint32_t (m_cSettings.mStreamingMode);
    if (recorder)
    {
        FieldRecorderConfig::parse (id, &mFieldRecorder);
        device.isFieldRecorder = true;
        device.fieldRecorder = &mFieldRecorder;
        device.fieldRecorderParse = &FieldRecorderConfig::parseInto;
    }
    applyDescriptorFixups (device, mConfigurations);
}

void QVDevice::loadDeviceSettings (const void* descriptor, uint32_t length)
{
    mDeviceDescriptor.parse (static_cast<const uint8_t*> (descriptor), length);
    const UsbDeviceId id (mDeviceDescriptor.idVendor, mDeviceDescriptor.idProduct, mDeviceDescriptor.bcdDevice);

    mUid = 0;
    if (id.isTandemlinkDevice() && mpKernelDevice)
    {
        uint8_t uid[8] = {};
        ULONG got = sizeof uid;
        if (NT_SUCCESS (mpKernelDevice->deviceRequest (QVKernelDevice::kRequestIn, QVKernelDevice::kRequestVendor,
                                                       QVKernelDevice::kToDevice, kVendorRequestUid, 0, 0, uid, &got, false, 2)) &&
            got == sizeof uid)
            Core::memCopy (&mUid, uid, sizeof uid);

        Core::memZero (mDeviceName, sizeof mDeviceName);
        got = sizeof mDeviceName;
        NTSTATUS s = mpKernelDevice->deviceRequest (QVKernelDevice::kRequestIn, QVKernelDevice::kRequestVendor, QVKernelDevice::kToDevice,
                                                    kVendorRequestName, 0, 0, mDeviceName, &got, false, 2);
        if (!NT_SUCCESS (s))
            Core::memZero (mDeviceName, sizeof mDeviceName);
        else if (got >= 1 && got <= sizeof mDeviceName)
            mDeviceName[got - 1] = 0;
        mDeviceName[sizeof mDeviceName - 1] = 0;
    }

    if (mFirstDescriptorRead)
        loadMixerBinaries();

    m_cSettings.open (mDeviceDescriptor, kDefaultServiceKey, mUid, mDeviceName[0] ? mDeviceName : nullptr);
    mRoutingIn.setIdentity();
    mRoutingOut.setIdentity();
    if (!mDriverSetupActive)
        m_cSettings.load (mRoutingIn.map, mRoutingOut.map);
    mFirstDescriptorRead = false;
}

uint32_t QVDevice::firmwareVersionWord (const uint8_t reply[3])
{
    return uint32_t (reply[1]) << 24 | uint32_t (reply[2] / 10) << 16 | uint32_t (reply[2] % 10) << 8 | reply[0];
}

uint32_t QVDevice::readFirmwareVersion()
{
    mFirmwareVersion = 0;
    if (!(identity().isKvbDevice() || identity().is (UsbDeviceGroups::kReplugFirmwareIf)) || !mpKernelDevice)
        return 0;
    uint8_t reply[16] = {};
    ULONG got = 15;
    if (NT_SUCCESS (mpKernelDevice->deviceRequest (QVKernelDevice::kRequestIn, QVKernelDevice::kRequestVendor, QVKernelDevice::kToDevice,
                                                   kVendorRequestFirmware, 0, 0, reply, &got, false, 2)) &&
        got >= 3)
        mFirmwareVersion = firmwareVersionWord (reply);
    return 0;
}

QVConfigurationDescriptor* QVDevice::configurationAt (uint32_t index)
{
    if (index == 0 && mConfigurations.count() == 0)
    {
        DbgPrint ("FATAL: no config descriptor mDeviceDescriptor.m_uNumConfigurations:%d\n", int (mDeviceDescriptor.bNumConfigurations));
        mDeviceDescriptor.bNumConfigurations = 0;
        return mBuiltinConfiguration;
    }
    return static_cast<QVConfigurationDescriptor*> (mConfigurations.get (int32_t (index)));
}

void QVDevice::readStreamState (StreamSettings& record)
{
    record = m_cSettings.mDeviceSettings;
    if (record.options.digitalRate)
    {
        record.channels.rate = record.options.digitalRate;
        m_cSettings.mDeviceSettings.channels.rate = record.options.digitalRate;
    }
    record.floatSamples = isFieldRecorderFloatMode() ? 1 : 0;
}

// Pipes --------------------------------------------------------------------------------------------

uint32_t QVDevice::samplesPerTransfer (uint32_t rate)
{
    switch (rate)
    {
        case 32000: return 34;
        case 44100: return 46;
        case 48000: return 50;
        case 64000: return 66;
        case 88200: return 90;
        case 96000: return 98;
        case 128000: return 132;
        case 176400: return 180;
        case 192000: return 196;
        default: return 0;
    }
}

bool QVDevice::preparePipeForRate (UsbPipe* pipe, uint32_t rate)
{
    if (!pipe)
        return true;
    if (rate == 0)
        rate = streamFormat().rate;
    uint32_t size = samplesPerTransfer (rate);
    if (pipe->maxPacketsOnly())
        return true;
    if (QVInterfaceDescriptor* alternate = pipe->owner())
        size *= bytesPerSampleForBits (alternate->bitResolution()) * uint32_t (alternate->channelCount());
    else
        size = 0;
    if (size > pipe->maxPacketSize())
        size = pipe->maxPacketSize();
    if (mpKernelDevice)
        mpKernelDevice->setPipeTransferSize (pipe, size);
    else
        pipe->mMaxPacketSizeCopy = uint16_t (size);
    return true;
}

// WM8776 register cache ----------------------------------------------------------------------------

bool QVDevice::codecIndexValid (uint32_t codec) const
{
    int32_t count = m_cSettings.mQuirks.codecCount;
    return codec <= 1 && int32_t (codec) < count;
}

PCWSTR QVDevice::codecKey (uint32_t codec) const { return kCodecKeys[codec & 1]; }

NTSTATUS QVDevice::WM8776Write (uint32_t codec, uint32_t reg, uint32_t value, bool reapplyInput)
{
    if (!codecIndexValid (codec))
    {
        DbgPrint ("QVDevice::WM8776Write codec out of range %d\n", int (codec));
        return STATUS_INVALID_PARAMETER;
    }
    if (reg >= uint32_t (kCodecRegisters))
    {
        DbgPrint ("QVDevice::WM8776Write register out of range %d\n", int (reg));
        return STATUS_INVALID_PARAMETER;
    }
    if (value > 511)
    {
        DbgPrint ("QVDevice::WM8776Write value out of range %08X\n", unsigned (value));
        return STATUS_INVALID_PARAMETER;
    }
    mCodecRegisters[codec].value[reg] = int32_t (value);
    mCodecRegisters[codec].loaded[reg] = 1;
    NTSTATUS s = STATUS_DEVICE_NOT_CONNECTED;
    if (mpKernelDevice)
    {
        ULONG none = 0;
        s = mpKernelDevice->deviceRequest (QVKernelDevice::kRequestOut, QVKernelDevice::kRequestVendor, QVKernelDevice::kToDevice,
                                           kVendorRequestCodec, uint16_t (reg << 9 | value), codec == 0 ? 258 : 262, nullptr, &none, true,
                                           2);
    }
    if (!NT_SUCCESS (s))
        DbgPrint ("QVDevice::WM8776Write codec:%d register:%d failed %08X\n", int (codec), int (reg), unsigned (s));
    // Register 21 switches the RIAA filters.
    if (reapplyInput)
        chooseInputPostProcessing();
    registrySetLong (codecKey (codec), kRegisterNames[reg], int32_t (value));
    return s;
}

NTSTATUS QVDevice::WM8776Get (WM8776Request& request)
{
    if (!codecIndexValid (request.codec))
    {
        DbgPrint ("QVDevice::WM8776Get codec out of range %d\n", int (request.codec));
        return STATUS_INVALID_PARAMETER;
    }
    if (request.reg >= kCodecRegisters)
    {
        DbgPrint ("QVDevice::WM8776Get register out of range %d\n", int (request.reg));
        return STATUS_INVALID_PARAMETER;
    }
    const CodecRecord& r = mCodecRegisters[request.codec];
    if (!r.loaded[request.reg])
    {
        DbgPrint ("QVDevice::WM8776Get %d,%d - not loaded\n", int (request.codec), int (request.reg));
        return STATUS_INVALID_PARAMETER;
    }
    request.value = uint16_t (r.value[request.reg]);
    return STATUS_SUCCESS;
}

NTSTATUS QVDevice::WM8776Set (WM8776Request& request)
{
    if (!codecIndexValid (request.codec))
    {
        DbgPrint ("QVDevice::WM8776Set codec out of range %d\n", int (request.codec));
        return STATUS_INVALID_PARAMETER;
    }
    if (request.reg >= kCodecRegisters)
    {
        DbgPrint ("QVDevice::WM8776Set register out of range %d\n", int (request.reg));
        return STATUS_INVALID_PARAMETER;
    }
    if (!mCodecRegisters[request.codec].loaded[request.reg])
    {
        DbgPrint ("QVDevice::WM8776Set %d,%d - not loaded\n", int (request.codec), int (request.reg));
        return STATUS_INVALID_PARAMETER;
    }
    NTSTATUS s = WM8776Write (request.codec, request.reg, request.value, true);
    request.value = uint16_t (mCodecRegisters[request.codec].value[request.reg]);
    return s;
}

void QVDevice::WM8776SetDefault (uint32_t codec, uint32_t reg, uint32_t value)
{
    if (!codecIndexValid (codec))
    {
        DbgPrint ("QVDevice::WM8776SetDefault codec out of range %d\n", int (codec));
        return;
    }
    if (reg >= uint32_t (kCodecRegisters))
    {
        DbgPrint ("QVDevice::WM8776SetDefault register out of range %d\n", int (reg));
        return;
    }
    if (value > 511)
    {
        DbgPrint ("QVDevice::WM8776SetDefault value out of range %08X\n", unsigned (value));
        return;
    }
    if (mCodecRegisters[codec].loaded[reg])
        return;
    WM8776Write (codec, reg, value, false);
}

void QVDevice::loadCodecRegisters()
{
    Core::memZero (mCodecRegisters, sizeof mCodecRegisters);
    if (m_cSettings.mQuirks.codecCount > 2)
        m_cSettings.mQuirks.codecCount = 2;
    if (!identity().is (UsbDeviceGroups::kPhonoIf))
        return;
    for (uint32_t codec = 0; int32_t (codec) < m_cSettings.mQuirks.codecCount; ++codec)
        for (uint32_t reg = 0; reg < uint32_t (kCodecRegisters); ++reg)
        {
            int32_t stored = registryGetLong (codecKey (codec), kRegisterNames[reg], -1);
            if (stored != -1)
                WM8776Write (codec, reg, uint32_t (stored), false);
        }
    WM8776SetDefault (0, 7, 144);
    WM8776SetDefault (0, 21, 1);
    WM8776SetDefault (0, 22, 1);
    WM8776SetDefault (1, 7, 144);
    WM8776SetDefault (1, 21, 4);
    WM8776SetDefault (1, 22, 1);
}

// Device data record and alternate pruning ---------------------------------------------------------

uint8_t QVDevice::getDeviceData (DeviceDataRecord& record)
{
    record.idVendor = mDeviceDescriptor.idVendor;
    record.idProduct = mDeviceDescriptor.idProduct;
    record.bcdDevice = mDeviceDescriptor.bcdDevice;
    uint8_t count = mDeviceDescriptor.bNumConfigurations;
    if (count > kDeviceDataConfigurations)
        count = kDeviceDataConfigurations;
    record.configurationCount = count;
    uint8_t written = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (auto* c = static_cast<QVConfigurationDescriptor*> (mConfigurations.get (i)))
        {
            c->describe (record.configurations[i]);
            ++written;
        }
    return written;
}

DeviceDataRecord* QVDevice::deviceData (bool refresh)
{
    if (mpDeviceData && refresh)
        getDeviceData (*mpDeviceData);
    return mpDeviceData;
}

namespace
{
template <typename Action>
void forEachStreamingAlternate (ObjectList& configurations, Action action)
{
    for (int32_t c = 0; c < configurations.count(); ++c)
    {
        auto* configuration = static_cast<QVConfigurationDescriptor*> (configurations.get (c));
        for (int32_t i = 0; configuration && i < configuration->interfaceCount(); ++i)
        {
            QVInterfaceDescriptor* interface = configuration->interfaceAt (i);
            if (!interface || !(interface->hasIsocInAlternate() || interface->hasIsocOutAlternate()))
                continue;
            for (int32_t a = 0; a < interface->alternateCount(); ++a)
                if (QVInterfaceDescriptor* alternate = interface->alternateAt (a))
                    action (*alternate);
        }
    }
}
} // namespace

void QVDevice::clearAlternatesWithChannels (uint32_t count)
{
    forEachStreamingAlternate (mConfigurations,
                               [=] (QVInterfaceDescriptor& a)
                               {
                                   if (!a.isCleared() && a.channelCount() == count)
                                       a.clear();
                               });
}

void QVDevice::clearFrequencyEverywhere (int32_t rate)
{
    forEachStreamingAlternate (mConfigurations, [=] (QVInterfaceDescriptor& a) { a.clearFrequency (rate); });
}

void QVDevice::clearAlternatesWithResolution (uint32_t bits)
{
    forEachStreamingAlternate (mConfigurations,
                               [=] (QVInterfaceDescriptor& a)
                               {
                                   if (!a.isCleared() && a.bitResolution() == bits)
                                       a.clear();
                               });
}
