// The device functions of the DSP mixer interfaces (MixerIfA, B, D, E): the premixer output mix, the
// switches and the panel button, the mixer and effect record, the stereo-mix control and the user
// flash of MixerIfE; and small extras of other makers' interfaces (the CpldByte board, the rate
// register).
#include "QVDevice.h"
#include "QVKernelDevice.h"

#include "usbdriver/DeviceGroups.h"

#include "zqcore/core.h"
#include "zqcore/keregistry.h"

#include <cstring>

namespace
{
using KD = QVKernelDevice;
namespace G = UsbDeviceGroups;

const char16_t* const kParametersPath = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters";

constexpr uint8_t kRequestEffectBlock = 66;
constexpr uint8_t kRequestSwitches = 73; // wIndex 1: the switch byte; also the CpldByte of MirrorOutIf
constexpr uint8_t kRequestMixerData = 77;
constexpr uint8_t kRequestControl = 84;
constexpr uint8_t kRequestUserFlash = 85;
constexpr uint8_t kRequestRateWrite = 1;
constexpr uint8_t kRequestRateRead = 0x81;

constexpr uint8_t kPanelButton = 0x02;        // active low
constexpr uint16_t kLayoutModes = 0x18;       // bit 3 six-channel output, bit 4 stereo mix
constexpr uint16_t kStereoMixIndexBit = 0x40; // of wIndex, on MixerIfD and MixerIfE

bool isDynamicsGroup (uint32_t word) { return word == 0x06000000 || word == 0x07000000 || word == 0x08000000; }

int64_t systemTime()
{
    LARGE_INTEGER now;
    KeQuerySystemTime (&now);
    return now.QuadPart;
}

const char16_t* binaryValueName (const UsbDeviceId& id)
{
    if (id.is (G::kMixerIfA))
        return u"MixerIfA_BIN";
    if (id.is (G::kMixerIfB))
        return u"MixerIfB_BIN";
    if (id.is (G::kMixerIfD))
        return u"MixerIfD_BIN";
    if (id.is (G::kMixerIfE))
        return u"MixerIfE_BIN";
    return nullptr;
}
} // namespace

// Identity and modes ---------------------------------------------------------------------------------

bool QVDevice::isMixerIfMixer() const
{
    const UsbDeviceId id = identity();
    return id.is (G::kMixerIfA) || id.is (G::kMixerIfB) || id.is (G::kMixerIfD) || id.is (G::kMixerIfE);
}

bool QVDevice::isMixerIfStereoMixMode() const
{
    const UsbDeviceId id = identity();
    if (id.is (G::kMixerIfA) || id.is (G::kMixerIfB))
        return (mMixerIfStatus & 0x10) != 0;
    if (id.is (G::kMixerIfD) || id.is (G::kMixerIfE))
        return (m_cSettings.mDeviceSettings.options.mixerIfEWIndex & kStereoMixIndexBit) != 0;
    return false;
}

bool QVDevice::isMixerIf6ChannelOutMode() const
{
    const UsbDeviceId id = identity();
    return (id.is (G::kMixerIfA) || id.is (G::kMixerIfB)) && (mMixerIfStatus & 0x08) != 0;
}

void QVDevice::notifyAndRepairLayout (const char* origin, bool repair)
{
    stcNotify (kNotifyChannelLayoutChanged);
    if (repair && mpStreamHooks)
        mpStreamHooks->irqlOnStreamBroken (origin);
}

// Mixer and effect record ------------------------------------------------------------------------------

void QVDevice::loadMixerBinaries()
{
    mMixerModel.init (nullptr, nullptr, false);
    mStoredMixerModel.init (nullptr, nullptr, false);
    mMixerModel.mRecord.mStateWord = MixerModelRecord::kNeedInit;
    // Called before the settings are opened: the identity comes from the descriptor just read.
    const UsbDeviceId id (mDeviceDescriptor.idVendor, mDeviceDescriptor.idProduct, mDeviceDescriptor.bcdDevice);
    const char16_t* name = binaryValueName (id);
    if (!name)
        return;
    DbgPrint ("QVDevice::loadMixerBinaries load stored mixer state\n");
    if (registryReadBinary (kParametersPath, name, &mStoredMixerModel.mRecord, int32_t (MixerModelRecord::kBytes)))
    {
        DbgPrint ("QVDevice::loadMixerBinaries success id:%08X\n", unsigned (mStoredMixerModel.mRecord.mStateWord));
        MixerModel::copyAll (mMixerModel.mRecord, mStoredMixerModel.mRecord);
        mMixerModel.mRecord.mStateWord = MixerModelRecord::kStoredStateLoaded;
    }
}

void QVDevice::readMixerEffects (MixerModelRecord& record)
{
    DbgPrint ("QVDevice::readMixerEffects\n");
    std::memcpy (&record, &mMixerModel.mRecord, sizeof record);
}

bool QVDevice::sendMixerBlock (uint8_t request, const void* data, ULONG length, ULONG* sent)
{
    ULONG n = length;
    NTSTATUS s = STATUS_DEVICE_NOT_CONNECTED;
    if (mpKernelDevice)
        s = mpKernelDevice->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice, request, 0, 0, const_cast<void*> (data), &n,
                                           true, 1);
    if (!NT_SUCCESS (s))
        n = 0;
    if (sent)
        *sent = n;
    if (request == kRequestEffectBlock)
        threadSleep (2);
    return NT_SUCCESS (s);
}

void QVDevice::writeMixerEffects (MixerModelRecord& r)
{
    MixerModelRecord& c = mMixerModel.mRecord;
    const int32_t flags = r.mStateWord & MixerModelRecord::kChangeFlags;
    r.mStateWord &= ~MixerModelRecord::kChangeFlags;
    c.mStateWord = 0;
    const bool same = &r == &c;

    if ((flags & MixerModelRecord::kValuesChanged) && !same)
        MixerModel::copyValues (c, r);
    if (flags & MixerModelRecord::kPremixerChanged)
    {
        DbgPrint ("QVDevice::writeMixerEffects modified premixer\n");
        if (!same)
            std::memcpy (c.mPremixer, r.mPremixer, sizeof c.mPremixer);
    }
    if (flags & MixerModelRecord::kMixerDataChanged)
    {
        DbgPrint ("QVDevice::writeMixerEffects modified mixer data\n");
        if (!same)
            std::memcpy (c.mMixerData, r.mMixerData, sizeof c.mMixerData);
        sendMixerBlock (kRequestMixerData, c.mMixerData, MixerModelRecord::kMixerDataBytes);
    }
    if (flags & MixerModelRecord::kEffectDataChanged)
    {
        auto sendCurrent = [&] { sendMixerBlock (kRequestEffectBlock, c.mEffectData, MixerModelRecord::kEffectDataBytes); };
        // Every change of an effect passes through an "off" block before the new one.
        const uint32_t effect = r.effectWord();
        if (effect != c.effectWord())
        {
            if (effect != 0)
            {
                const uint32_t dynamicsBefore = c.dynamicsWord();
                if (c.effectWord() != 0)
                {
                    DbgPrint ("send effect changed...\n");
                    c.setEffectWord (0);
                    sendCurrent();
                }
                else
                    DbgPrint ("send effect on...\n");
                std::memcpy (c.mEffectData, r.mEffectData, sizeof c.mEffectData);
                c.setEffectWord (0);
                c.setDynamicsWord (dynamicsBefore);
            }
            else
            {
                DbgPrint ("send effect off\n");
                c.setEffectWord (0);
            }
            sendCurrent();
        }

        const uint32_t dynamics = r.dynamicsWord();
        const bool withinGroup = isDynamicsGroup (dynamics) && isDynamicsGroup (c.dynamicsWord());
        if (withinGroup)
            DbgPrint ("dyn effect switched within limiter / lowcut\n");
        if (dynamics != c.dynamicsWord())
        {
            bool offStage = true;
            if (dynamics == 0)
                DbgPrint ("dyn effect off\n");
            else if (c.dynamicsWord() != 0)
            {
                if (withinGroup)
                {
                    // Limiter and low-cut types change without an "off" block.
                    DbgPrint ("dyn effect changed...but on-off stage is skipped\n");
                    offStage = false;
                }
                else
                {
                    DbgPrint ("dyn effect changed...\n");
                    c.setDynamicsWord (0);
                    sendCurrent();
                    std::memcpy (c.mEffectData, r.mEffectData, sizeof c.mEffectData);
                }
            }
            else
            {
                DbgPrint ("dyn effect on...\n");
                std::memcpy (c.mEffectData, r.mEffectData, sizeof c.mEffectData);
            }
            if (offStage)
            {
                c.setDynamicsWord (0);
                sendCurrent();
            }
        }

        ULONG sent = 0;
        if (sendMixerBlock (kRequestEffectBlock, r.mEffectData, MixerModelRecord::kEffectDataBytes, &sent) &&
            sent == MixerModelRecord::kEffectDataBytes && !same)
            std::memcpy (c.mEffectData, r.mEffectData, sizeof c.mEffectData);
    }
    if (!same)
        std::memcpy (&r, &c, sizeof r);
}

void QVDevice::saveMixerBinaries()
{
    if (const char16_t* name = binaryValueName (identity()))
    {
        registryWriteBinary (kParametersPath, name, &mMixerModel.mRecord, int32_t (MixerModelRecord::kBytes));
        mMixerModel.mRecord.mStateWord = 0;
    }
}

// Switches and status ----------------------------------------------------------------------------------

void QVDevice::setMixerIfStatusWord (uint16_t word)
{
    if (mMixerIfStatus != word)
        mMixerIfStatus = word;
}

bool QVDevice::onSwitchesChanged (uint8_t switches, bool fromDevice)
{
    MixerIfData& d = mMixerIfData;
    if (d.panelState == 1 && !(switches & kPanelButton))
    {
        d.panelState = 2;
        DbgPrint ("open cpl started\n");
    }
    if (switches == d.switches)
        return false;
    const uint8_t before = d.switches;
    const uint16_t modesBefore = mMixerIfStatus & kLayoutModes;
    d.switches = switches;
    DbgPrint ("Switches changed to:%02X\n", unsigned (switches));

    const UsbDeviceId id = identity();
    const bool deferredPanel = id.is (G::kMixerIfE); // its open-panel notification comes at a timely release
    bool panelNotified = false;
    if ((switches & kPanelButton) && !(before & kPanelButton))
    {
        DbgPrint ("open cpl released\n");
        d.panelState = 0;
        if (deferredPanel)
        {
            const int64_t elapsed = (systemTime() - int64_t (d.panelPressTime)) / 10000;
            DbgPrint ("elapsed millis:%d\n", int (elapsed > INT32_MAX ? INT32_MAX : elapsed < INT32_MIN ? INT32_MIN : elapsed));
            if (elapsed >= 100 && elapsed <= 1200)
            {
                DbgPrint ("open cpl BSTC_OpenCPL\n");
                stcNotify (kNotifyOpenControlPanel);
                panelNotified = true;
            }
        }
    }
    else if (!(switches & kPanelButton) && (before & kPanelButton))
    {
        DbgPrint ("open cpl pressed\n");
        if (d.panelState == 0)
        {
            DbgPrint ("open cpl armed\n");
            d.panelState = 1;
            if (deferredPanel)
                d.panelPressTime = uint64_t (systemTime());
            else
            {
                stcNotify (kNotifyOpenControlPanel);
                panelNotified = true;
            }
        }
    }

    bool layoutChanged = false;
    if (id.is (G::kMixerIfE) || id.is (G::kMixerIfD))
        DbgPrint ("...ignore some switches...\n");
    else
    {
        // MixerIfA and MixerIfB report their output modes in the same bits of the switch byte.
        if (id.is (G::kMixerIfA) || id.is (G::kMixerIfB))
            mMixerIfStatus = uint16_t ((mMixerIfStatus & ~kLayoutModes) | (switches & kLayoutModes));
        if ((mMixerIfStatus & kLayoutModes) != modesBefore)
        {
            layoutChanged = true;
            notifyAndRepairLayout ("QVDevice::onSwitchesChanged switches", fromDevice);
        }
    }
    if (!panelNotified && !layoutChanged)
        stcNotify (kNotifySwitchesChanged);
    return panelNotified || layoutChanged;
}

bool QVDevice::readMixerIfSwitches()
{
    if (!isMixerIfMixer())
        return true;
    if (hasHardwareFailure() || !mpKernelDevice)
        return false;
    uint8_t byte = mMixerIfData.switches;
    ULONG length = 1;
    if (!NT_SUCCESS (mpKernelDevice->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, kRequestSwitches, 0, 1, &byte,
                                                    &length, false, 1)) ||
        length != 1)
        byte = mMixerIfData.switches;
    if (hasHardwareFailure())
        return false;
    onSwitchesChanged (byte, false);
    return true;
}

// Stereo-mix control of MixerIfD and MixerIfE ---------------------------------------------------------

uint32_t QVDevice::mixerIfEControl()
{
    const DeviceOptions& o = deviceOptions();
    return uint32_t (o.mixerIfEWValue) | uint32_t (o.mixerIfEWIndex) << 16;
}

bool QVDevice::setMixerIfEControl (uint32_t word, bool force)
{
    const UsbDeviceId id = identity();
    if (!id.is (G::kMixerIfE) && !id.is (G::kMixerIfD))
        return false;
    DeviceOptions& o = deviceOptions();
    const uint16_t wValue = uint16_t (word);
    const uint16_t wIndex = uint16_t (word >> 16);
    const bool modeChanged = ((wIndex ^ o.mixerIfEWIndex) & kStereoMixIndexBit) != 0;
    if (modeChanged)
        DbgPrint ("StereoMix <-> Multitrack changed\n");
    if (word != mixerIfEControl() || force)
    {
        o.mixerIfEWValue = wValue;
        o.mixerIfEWIndex = wIndex;
        ULONG none = 0;
        if (mpKernelDevice && NT_SUCCESS (mpKernelDevice->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice,
                                                                         kRequestControl, wValue, wIndex, nullptr, &none, true, 1)))
            DbgPrint ("wValue :%04X wIndex:%04X\n", unsigned (wValue), unsigned (wIndex));
    }
    if (modeChanged)
        notifyAndRepairLayout ("QVDevice::setMixerIfEControl StereoMix mode", mpStreamHooks && mpStreamHooks->streamRunning());
    return modeChanged;
}

uint16_t QVDevice::setMixerIfEWValue (uint16_t wValue, bool force)
{
    setMixerIfEControl ((mixerIfEControl() & 0xFFFF0000u) | wValue, force);
    return deviceOptions().mixerIfEWValue;
}

// User flash of MixerIfE -------------------------------------------------------------------------------

bool QVDevice::userFlash (UserFlashRecord* record, bool write)
{
    if (!record || !identity().is (G::kMixerIfE) || !mpKernelDevice)
        return false;
    const char* name = write ? "writeUC3UserFlash" : "readUC3UserFlash";
    if (write)
        DbgPrint ("+writeUC3UserFlash at %08X\n", unsigned (record->address));
    else
        DbgPrint ("+readUC3UserFlash from %08X\n", unsigned (record->address));
    if (record->address != UserFlashRecord::kAddress)
    {
        DbgPrint ("+wrong address\n");
        return false;
    }
    if (!mpStreamHooks || !mpStreamHooks->suspendStreaming (name))
        return false;

    const uint16_t first = uint16_t (record->address / UserFlashRecord::kBlock);
    bool ok = true;
    if (write)
    {
        ULONG length = UserFlashRecord::kBlock;
        if (!NT_SUCCESS (mpKernelDevice->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, kRequestUserFlash, 0, first,
                                                        record->read, &length, false, 1)))
            ok = false;
        for (uint32_t i = 0; i < UserFlashRecord::kBlocks; ++i)
        {
            uint8_t* block = record->write + i * UserFlashRecord::kBlock;
            length = UserFlashRecord::kBlock;
            DbgPrint ("...write at %08X %p\n", unsigned (record->address + i * UserFlashRecord::kBlock), static_cast<void*> (block));
            if (!NT_SUCCESS (mpKernelDevice->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice, kRequestUserFlash, 0,
                                                            uint16_t (first + i), block, &length, false, 1)))
            {
                DbgPrint ("...write failed at %08X\n", unsigned (record->address + i * UserFlashRecord::kBlock));
                ok = false;
            }
            threadSleep (10);
            if (!ok)
                break;
        }
    }
    for (uint32_t i = 0; i < UserFlashRecord::kBlocks; ++i)
    {
        uint8_t* block = record->read + i * UserFlashRecord::kBlock;
        ULONG length = UserFlashRecord::kBlock;
        const NTSTATUS s = mpKernelDevice->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, kRequestUserFlash, 0,
                                                          uint16_t (first + i), block, &length, false, 1);
        DbgPrint ("...read from %08X %p %d\n", unsigned (record->address + i * UserFlashRecord::kBlock), static_cast<void*> (block),
                  int (length));
        if (!NT_SUCCESS (s) || length != UserFlashRecord::kBlock)
        {
            DbgPrint ("...read failed at %08X len:%08X\n", unsigned (record->address + i * UserFlashRecord::kBlock), unsigned (length));
            ok = false;
        }
        if (!ok)
            break;
    }
    mpStreamHooks->resumeStreaming (name);
    DbgPrint (write ? "-writeUC3UserFlash\n" : "-readUC3UserFlash\n");
    return ok;
}

bool QVDevice::readUC3UserFlash (UserFlashRecord* record) { return userFlash (record, false); }

bool QVDevice::writeUC3UserFlash (UserFlashRecord* record) { return userFlash (record, true); }

// Other makers' extras ----------------------------------------------------------------------------------

void QVDevice::setCpldByte (uint8_t value)
{
    if (!identity().is (G::kMirrorOutIf) || mCpldBusy)
        return;
    mCpldBusy = 1;
    const uint8_t byte = uint8_t (value | 0xE7); // only bits 3 and 4 are free
    if (byte != mCpldByte)
    {
        mCpldByte = byte;
        const bool suspended = mpStreamHooks && mpStreamHooks->suspendStreaming ("QVDevice::setCpldByte");
        ULONG none = 0;
        if (mpKernelDevice)
            mpKernelDevice->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice, kRequestSwitches, byte, 1, nullptr, &none,
                                           false, 1);
        if (suspended)
            mpStreamHooks->resumeStreaming ("QVDevice::setCpldByte");
    }
    mCpldBusy = 0;
}

bool QVDevice::writeRateRegister (uint8_t code)
{
    if (!identity().is (G::kRateRegisterIf) || !mpKernelDevice)
        return false;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        uint8_t byte = code;
        ULONG length = 1;
        const NTSTATUS written = mpKernelDevice->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice, kRequestRateWrite, 0xF0,
                                                                0x1F0, &byte, &length, false, 1);
        threadSleep (20);
        uint8_t readBack = 0;
        length = 1;
        const NTSTATUS read = mpKernelDevice->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, kRequestRateRead, 0xF0, 0,
                                                             &readBack, &length, false, 1);
        // The byte read back is not compared.
        if (NT_SUCCESS (written) && NT_SUCCESS (read))
            return true;
    }
    return false;
}

// Output mix ---------------------------------------------------------------------------------------------

void QVDevice::updateMixerIfPeaks (const int32_t* samples, uint32_t channels, uint32_t frames, int32_t* peaks)
{
    if (!samples || !peaks)
        return;
    if (channels > 32)
        channels = 32;
    int64_t largest[34] = {};
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
        {
            int64_t v = samples[f * channels + c];
            if (v < 0)
                v = -v; // 64 bits: the most negative sample has a magnitude too
            if (v > largest[c])
                largest[c] = v;
        }
    for (uint32_t c = 0; c < channels; ++c)
    {
        const int32_t m = largest[c] < 0x800000 ? int32_t (largest[c] << 8) : int32_t (0x7FFFFF00);
        if (m > peaks[c])
            peaks[c] = m;
    }
}

template <int N>
int32_t* QVDevice::mixerIfAMixer (const int32_t* clientOutput, uint32_t frames)
{
    static_assert (N == 2 || N == 4 || N == 6);
    if (mOuts.mSWChannels != uint32_t (N))
    {
        // Logged once per count: this runs on every output block.
        if (mMixerIfLoggedChannels != mOuts.mSWChannels)
        {
            mMixerIfLoggedChannels = mOuts.mSWChannels;
            DbgPrint ("QVDevice::mixerIfAMixer_%dCH mOuts.mSWChannels:%d\n", N, int (mOuts.mSWChannels));
        }
    }
    if (mpMixerIfOutputPeaks)
        updateMixerIfPeaks (clientOutput, N, frames, mpMixerIfOutputPeaks);
    MixerModel::copyChannels (mWorkMatrix, mMixerModel.mRecord.mPremixer);
    if (!mMixerIfOutBuffer || !clientOutput)
        return mMixerIfOutBuffer;
    void (*kernel) (MixerIfAMixCall*) = N == 2 ? mixerIfAMix2Ch : N == 4 ? mixerIfAMix4Ch : mixerIfAMix6Ch;
    for (int i = 0; i < N; ++i)
    {
        MixerIfAMixCall call;
        call.destination = mMixerIfOutBuffer + i;
        call.source = clientOutput;
        call.frameCount = frames;
        call.coefficients = mWorkMatrix[i];
        kernel (&call);
    }
    return mMixerIfOutBuffer;
}

int32_t* QVDevice::mixerIfAMixer_2CH (const int32_t* clientOutput, uint32_t frames) { return mixerIfAMixer<2> (clientOutput, frames); }
int32_t* QVDevice::mixerIfAMixer_4CH (const int32_t* clientOutput, uint32_t frames) { return mixerIfAMixer<4> (clientOutput, frames); }
int32_t* QVDevice::mixerIfAMixer_6CH (const int32_t* clientOutput, uint32_t frames) { return mixerIfAMixer<6> (clientOutput, frames); }

void QVDevice::mixMixerIfOutput (MixerIfSources& list, uint8_t* destination, uint32_t frames)
{
    if (!destination || frames == 0)
        return;
    const uint32_t files = list.lockedCount();
    if (files == 0)
    {
        DbgPrint ("!pcFile\n");
        std::memset (destination, 0, size_t (frames) * mOuts.frameBytes);
        return;
    }
    if (!mIsoOutEncoder || !mMixerIfMixBuffer || !mMixerIfOutBuffer)
        return;
    const uint32_t clientChannels = mOuts.mSWChannels;
    // A chunk fits both 256 KB buffers whatever the counts: the client mix, the N-channel device mix
    // (N up to 6) and the frames the encoder reads.
    uint32_t widest = clientChannels > 6 ? clientChannels : 6;
    if (mOuts.deviceChannels > widest)
        widest = mOuts.deviceChannels;
    uint32_t chunk = (kMixerIfBufferBytes / 4) / widest;
    if (mOuts.framesPerChunk && mOuts.framesPerChunk < chunk)
        chunk = mOuts.framesPerChunk;

    uint32_t done = 0;
    while (done < frames)
    {
        const uint32_t n = frames - done < chunk ? frames - done : chunk;
        const uint64_t position = mMixerIfTotalFrames + done;
        if (files < 2)
            list.copyFirst (mMixerIfMixBuffer, position, n, clientChannels);
        else
            list.mixAll (mMixerIfMixBuffer, position, n, clientChannels);
        int32_t* mixed;
        if (clientChannels == 2)
            mixed = mixerIfAMixer_2CH (mMixerIfMixBuffer, n);
        else if (clientChannels == 4)
            mixed = mixerIfAMixer_4CH (mMixerIfMixBuffer, n);
        else
            mixed = mixerIfAMixer_6CH (mMixerIfMixBuffer, n);
        IsoConvertCall call;
        call.destination = destination;
        call.source = mixed;
        call.count = uint64_t (n) * mOuts.deviceChannels;
        mIsoOutEncoder (&call);
        destination += size_t (n) * mOuts.frameBytes;
        done += n;
    }
}

// Set-up after configuration --------------------------------------------------------------------------

void QVDevice::configureMixerIfControl() { setMixerIfEWValue (deviceOptions().mixerIfEWValue, true); }

void QVDevice::configureMixerModel()
{
    if (!isMixerIfMixer())
        return;
    MixerModelRecord& c = mMixerModel.mRecord;
    if (c.mStateWord & MixerModelRecord::kStoredStateLoaded)
    {
        c.mStateWord = MixerModelRecord::kChangeFlags;
        writeMixerEffects (c);
    }
    if (c.mStateWord & MixerModelRecord::kNeedInit)
    {
        DbgPrint ("MIXERIF_NEED_INIT\n");
        mMixerModel.init (nullptr, nullptr, isMixerIfStereoMixMode());
        ULONG length = MixerModelRecord::kEffectDataBytes;
        if (mpKernelDevice)
            mpKernelDevice->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, kRequestEffectBlock, 0, 0, c.mEffectData,
                                           &length, false, 4);
        c.mStateWord &= ~MixerModelRecord::kNeedInit;
    }
}

void QVDevice::configureMixerIfChannels()
{
    const UsbDeviceId id = identity();
    const StreamFormat& f = streamFormat();
    uint32_t ins = 0, outs = 0;
    if (id.is (G::kMixerIfA))
    {
        if (isMixerIfStereoMixMode())
        {
            DbgPrint ("QVDevice::configure MixerIfA StereoMixMode\n");
            ins = 2, outs = 2;
        }
        else if (isMixerIf6ChannelOutMode())
        {
            DbgPrint ("QVDevice::configure MixerIfA 6 channel out Mode\n");
            ins = 4, outs = 6;
        }
        else
        {
            DbgPrint ("QVDevice::configure MixerIfA 6/4 Mode\n");
            ins = 6, outs = 4;
        }
    }
    else if (id.is (G::kMixerIfE))
    {
        const bool stereo = isMixerIfStereoMixMode();
        DbgPrint (stereo ? "QVDevice::configure MixerIfE StereoMixMode\n" : "QVDevice::configure MixerIfE 4/4 Mode\n");
        ins = outs = stereo ? 2 : 4;
    }
    else if (id.is (G::kMixerIfD))
    {
        const bool stereo = isMixerIfStereoMixMode();
        DbgPrint (stereo ? "QVDevice::configure MixerIfD StereoMixMode\n" : "QVDevice::configure MixerIfD 6/2 Mode\n");
        ins = stereo ? 2 : 6;
        outs = 2;
    }
    else if (isHighRateFourChannelOut())
    {
        DbgPrint ("QVDevice::configure HighRateIf 4 channel out only\n");
        ins = f.inChannels;
        outs = 4;
    }
    else
        return;
    mIns.set (f.inChannels, ins, f.inRes);
    mOuts.set (f.outChannels, outs, f.outRes);
}

void QVDevice::configureCpldByte()
{
    const uint8_t taken = mCpldByte;
    mCpldByte = 0;
    setCpldByte (taken);
}
