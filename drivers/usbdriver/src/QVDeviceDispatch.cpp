// The dispatch record: per-device queries and settings of the audio clients and the control panel,
// and the commands that concern the calling client file.
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DeviceGroups.h"

#include "usb/SubmitUrb.h"
#include "zqcore/core.h"

#include <cstring>

namespace G = UsbDeviceGroups;

namespace
{
constexpr uint8_t kVendorRequestName = 1;

void putFormat (DispatchRecord& r, size_t at, uint32_t rate, uint32_t inChannels, uint32_t inRes, uint32_t outChannels, uint32_t outRes)
{
    r.setU32 (at, rate);
    r.setU32 (at + 4, inChannels);
    r.setU32 (at + 8, inRes);
    r.setU32 (at + 12, outChannels);
    r.setU32 (at + 16, outRes);
}

void putCurrentFormat (DispatchRecord& r, const StreamFormat& f)
{
    putFormat (r, 4, f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes);
}

// An 8-bit string of at most 256 bytes at 4..259, always terminated.
void putString (DispatchRecord& r, const char* text)
{
    std::memset (r.bytes + 4, 0, kDispatchPayloadSize);
    if (text)
        std::memcpy (r.bytes + 4, text, strnlen (text, kDispatchPayloadSize - 1));
}

void putMap (DispatchRecord& r, size_t at, const ChannelMaps& m)
{
    for (int i = 0; i < kChannelMapSlots; ++i)
    {
        r.setU32 (at + 4 * size_t (i), m.input[i]);
        r.setU32 (at + 32 + 4 * size_t (i), m.output[i]);
    }
}

ChannelMaps takeMap (const DispatchRecord& r, size_t at)
{
    ChannelMaps m {};
    for (int i = 0; i < kChannelMapSlots; ++i)
    {
        m.input[i] = r.u32 (at + 4 * size_t (i));
        m.output[i] = r.u32 (at + 32 + 4 * size_t (i));
    }
    return m;
}
} // namespace

NTSTATUS QVDevice::onDispatch (DispatchRecord& r)
{
    StreamSettings& s = m_cSettings.mDeviceSettings;
    DeviceOptions& o = s.options;
    const UsbDeviceId id = identity();
    switch (r.command())
    {
        case EPT_Nop:
        case EPT_Nop4711: return STATUS_SUCCESS;
        case EPT_ReconfigureDevice:
            if (mpKernelDevice)
            {
                mpKernelDevice->unconfigureDevice();
                s.channels.uConfiguration = 0;
                mpKernelDevice->configureDevice (false);
            }
            return STATUS_SUCCESS;
        case EPT_GetDigitalOutSelector: r.setU32 (4, o.digitalOutSelector); return STATUS_SUCCESS;
        case EPT_SetDigitalOutSelector: setDigitalOutSelector (r.u32 (4)); return STATUS_SUCCESS;
        case EPT_GetCpldByte: r.bytes[4] = mCpldByte; return STATUS_SUCCESS;
        case EPT_SetCpldByte: setCpldByte (r.bytes[4]); return STATUS_SUCCESS;
        case EPT_GetFormatCount: r.setU32 (4, mFormatCount); return STATUS_SUCCESS;
        case EPT_GetFormat:
        {
            const uint32_t index = r.u32 (4);
            if (index >= mFormatCount || index >= kMaxFormats)
                return STATUS_INVALID_PARAMETER;
            const FormatEntry& e = mFormats[index];
            putFormat (r, 4, uint32_t (e.rate), uint32_t (e.inChannels), uint32_t (e.inWidth), uint32_t (e.outChannels),
                       uint32_t (e.outWidth));
            return STATUS_SUCCESS;
        }
        case EPT_GetCurrentConfig: putCurrentFormat (r, s.channels); return STATUS_SUCCESS;
        case EPT_SetCurrentConfig:
        {
            DbgPrint ("EPT_SetCurrentConfig\n");
            StreamFormat f {};
            f.rate = r.u32 (4);
            f.inChannels = r.u32 (8);
            f.inRes = r.u32 (12);
            f.outChannels = r.u32 (16);
            f.outRes = r.u32 (20);
            f.uConfiguration = s.channels.uConfiguration;
            setChannels (f);
            return STATUS_SUCCESS;
        }
        case EPT_GetPerformanceData:
            r.setU32 (4, s.mPerformanceMode.length());
            r.setU32 (8, s.mPerformanceMode.count());
            return STATUS_SUCCESS;
        case EPT_SetPerformanceData:
        {
            const uint32_t length = r.u32 (4), count = r.u32 (8);
            DbgPrint ("QVDevice::onSetPerformanceData:%d / %d\n", int (length), int (count));
            const PerformanceMode before = s.mPerformanceMode;
            s.mPerformanceMode.setCount (count);
            s.mPerformanceMode.setLength (length);
            m_cSettings.validate();
            if (s.mPerformanceMode.length() != before.length() || s.mPerformanceMode.count() != before.count())
                stcNotify (kNotifySettingsChanged, 0);
            m_cSettings.save (mRoutingIn.map, mRoutingOut.map);
            r.setU32 (4, s.mPerformanceMode.length());
            r.setU32 (8, s.mPerformanceMode.count());
            return STATUS_SUCCESS;
        }
        case EPT_GetFeatureByte:
        {
            const uint32_t selector = r.u32 (4);
            const DeviceQuirks& q = m_cSettings.mQuirks;
            if (selector > 2)
                return STATUS_INVALID_PARAMETER;
            r.setU32 (4, selector == 0 ? q.feature0 : selector == 1 ? q.feature1 : q.feature2);
            return STATUS_SUCCESS;
        }
        case EPT_GetClockSource: r.setU32 (4, o.clockSource); return STATUS_SUCCESS;
        case EPT_SetClockSource: r.setU32 (4, setClockSource (r.u32 (4))); return STATUS_SUCCESS;
        case EPT_GetClockStatus:
            r.setU32 (4, o.digitalRate ? 2 : 1);
            r.setU32 (8, o.digitalRate ? o.digitalRate : s.channels.rate);
            return STATUS_SUCCESS;
        case EPT_GetManufacturerString: putString (r, mDeviceStrings[0]); return STATUS_SUCCESS;
        case EPT_GetProductString: putString (r, mDeviceStrings[1]); return STATUS_SUCCESS;
        case EPT_GetSerialString: putString (r, mDeviceStrings[2]); return STATUS_SUCCESS;
        case EPT_GetIsUsb2: r.setU32 (4, isUsb2Device() ? 1 : 0); return STATUS_SUCCESS;
        case EPT_GetDeviceDescriptor:
            static_assert (sizeof (DeviceDescriptorRecord) == 16);
            std::memcpy (r.bytes + 4, &mDeviceDescriptor, sizeof mDeviceDescriptor);
            return STATUS_SUCCESS;
        case EPT_GetDriverVersion: r.setU32 (4, kQvDriverVersion); return STATUS_SUCCESS;
        case EPT_GetFirmwareVersion: r.setU32 (4, mFirmwareVersion); return STATUS_SUCCESS;
        case EPT_GetFirmwareText:
            std::memset (r.bytes + 4, 0, 16);
            std::memcpy (r.bytes + 4, mFirmwareText, strnlen (mFirmwareText, sizeof mFirmwareText));
            return STATUS_SUCCESS;
        case EPT_GetUsb1Mode: r.setU32 (4, o.usb1Mode); return STATUS_SUCCESS;
        case EPT_SetUsb1Mode: r.setU32 (4, setUsb1Mode (r.u32 (4))); return STATUS_SUCCESS;
        case EPT_GetDigitalOutMode: r.setU32 (4, o.digitalOutMode); return STATUS_SUCCESS;
        case EPT_SetDigitalOutMode: r.setU32 (4, setDigitalOutMode (r.u32 (4))); return STATUS_SUCCESS;
        case EPT_ReadStatusPipe:
        {
            r.setU32 (4, 0);
            r.setU32 (8, 0);
            UsbPipe* pipe = mStatusInterface ? mStatusInterface->findInterruptInPipe() : nullptr;
            if (hasHardwareFailure() || !pipe || !pipe->mPipeHandle || !mpKernelDevice)
            {
                r.setU32 (4, uint32_t (STATUS_INVALID_DEVICE_STATE));
                return STATUS_INVALID_DEVICE_STATE;
            }
            // The data room of the record after offset 12 caps the transfer, whatever the pipe offers.
            constexpr ULONG kRoom = kDispatchBlockSize - 12;
            URB* urb = static_cast<URB*> (Core::memAlloc (sizeof (URB_BULK_OR_INTERRUPT_TRANSFER)));
            if (!urb)
            {
                r.setU32 (4, uint32_t (STATUS_INSUFFICIENT_RESOURCES));
                return STATUS_INSUFFICIENT_RESOURCES;
            }
            Core::memZero (urb, sizeof (URB_BULK_OR_INTERRUPT_TRANSFER));
            auto& t = urb->UrbBulkOrInterruptTransfer;
            t.Hdr.Length = USHORT (sizeof (URB_BULK_OR_INTERRUPT_TRANSFER));
            t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
            t.PipeHandle = pipe->mPipeHandle;
            t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
            t.TransferBufferLength = pipe->maxPacketSize() < kRoom ? pipe->maxPacketSize() : kRoom;
            t.TransferBuffer = r.bytes + 12;
            const NTSTATUS status = USB::submitUrbAndWait (urb, mpKernelDevice->lowerDriver());
            const ULONG got = t.TransferBufferLength <= kRoom ? t.TransferBufferLength : kRoom;
            Core::memFree (urb);
            r.setU32 (4, uint32_t (status));
            if (NT_SUCCESS (status))
                r.setU32 (8, got);
            return status;
        }
        case EPT_Reserved32: r.setU32 (4, 0); return STATUS_SUCCESS;
        case EPT_GetRouting:
        {
            const ChannelRouting& table = r.u32 (4) ? mRoutingIn : mRoutingOut;
            r.setU32 (12, table.map[r.u32 (8) % ChannelRouting::kMaxChannels]);
            return STATUS_SUCCESS;
        }
        case EPT_SetRouting:
        {
            const uint32_t entry = r.u32 (12);
            // An entry is a channel index; anything else would select a sample outside the frame.
            if (entry >= ChannelRouting::kMaxChannels)
                return STATUS_INVALID_PARAMETER;
            const bool in = r.u32 (4) != 0;
            (in ? mRoutingIn : mRoutingOut).map[r.u32 (8) % ChannelRouting::kMaxChannels] = entry;
            if (!in)
                chooseIsoOutEncoder();
            return STATUS_SUCCESS;
        }
        case EPT_GetCodecRegister:
        case EPT_SetCodecRegister:
        {
            WM8776Request q {};
            std::memcpy (&q.codec, r.bytes + 4, 2);
            std::memcpy (&q.reg, r.bytes + 6, 2);
            std::memcpy (&q.value, r.bytes + 8, 2);
            const NTSTATUS status = r.command() == EPT_GetCodecRegister ? WM8776Get (q) : WM8776Set (q);
            std::memcpy (r.bytes + 4, &q.codec, 2);
            std::memcpy (r.bytes + 6, &q.reg, 2);
            std::memcpy (r.bytes + 8, &q.value, 2);
            return status;
        }
        case EPT_GetStreamInfo:
            r.setU32 (4, id.is (G::kMixerIfA) ? mMixerIfStatus : 0);
            r.setU32 (8, isMixerIfMixer() ? mMixerIfData.switches : 0);
            r.setU32 (12, s.channels.rate);
            r.setU32 (16, s.channels.inChannels);
            r.setU32 (20, s.channels.inRes);
            r.setU32 (24, s.channels.outChannels);
            r.setU32 (28, s.channels.outRes);
            return STATUS_SUCCESS;
        case EPT_GetFootSwitch:
            r.setU32 (4, uint32_t (mAj.mFootSwitchMode) << 16 | uint32_t (mAj.mFootSwitchFunction));
            return STATUS_SUCCESS;
        case EPT_SetFootSwitch:
            // Stored by the control channel when it closes.
            mAj.mFootSwitchMode = int32_t (r.u32 (4) >> 16 & 1);
            mAj.mFootSwitchFunction = int32_t (r.u32 (4) & 1);
            return STATUS_SUCCESS;
        case EPT_GetMixerIfEControl: r.setU32 (4, mixerIfEControl()); return STATUS_SUCCESS;
        case EPT_SetMixerIfEControl:
            if (id.is (G::kMixerIfE) || id.is (G::kMixerIfD))
                setMixerIfEControl (r.u32 (4), false);
            r.setU32 (4, mixerIfEControl());
            return STATUS_SUCCESS;
        case EPT_GetChannelMap: putMap (r, 4, m_cSettings.mMaps); return STATUS_SUCCESS;
        case EPT_SetChannelMap:
            setZandorixChannelMap (takeMap (r, 4), true);
            putMap (r, 4, m_cSettings.mMaps);
            return STATUS_SUCCESS;
        case EPT_GetDeviceUid: r.setU64 (4, mUid); return STATUS_SUCCESS;
        case EPT_SetConfigAndChannelMap: setZandorixConfigAndChannelMap (r); return STATUS_SUCCESS;
        case EPT_GetConfigAndChannelMap:
            DbgPrint ("QVDevice::getZandorixConfigAndChannelMap\n");
            putCurrentFormat (r, s.channels);
            putMap (r, 24, m_cSettings.mMaps);
            return STATUS_SUCCESS;
        case EPT_GetBufferSettings:
            r.setU32 (4, s.mDefaultBufferSize.size());
            r.setU32 (8, s.mDefaultBufferSize.force() ? 1 : 0);
            return STATUS_SUCCESS;
        case EPT_SetBufferSettings:
        {
            const DefaultBufferSize before = s.mDefaultBufferSize;
            DefaultBufferSize wanted;
            wanted.set (r.u32 (4), r.u32 (8) != 0);
            s.setDefaultBufferSize (wanted);
            s.clamp();
            r.setU32 (4, s.mDefaultBufferSize.size());
            r.setU32 (8, s.mDefaultBufferSize.force() ? 1 : 0);
            if (before.size() != s.mDefaultBufferSize.size() || before.force() != s.mDefaultBufferSize.force())
                stcNotify (kNotifySettingsChanged, 0);
            return STATUS_SUCCESS;
        }
        case EPT_GetDeviceName:
            std::memcpy (r.bytes + 4, mDeviceName, kDeviceNameBytes);
            r.bytes[36] = 0;
            return STATUS_SUCCESS;
        case EPT_SetDeviceName:
        {
            r.bytes[kDispatchBlockSize - 1] = 0;
            const char* name = reinterpret_cast<const char*> (r.bytes + 4);
            const size_t length = strnlen (name, kDispatchPayloadSize);
            if (length == 0 || length >= kDeviceNameBytes)
                return STATUS_INVALID_PARAMETER;
            char block[kDeviceNameBytes] = {};
            std::memcpy (block, name, length);
            ULONG sent = kDeviceNameBytes;
            const NTSTATUS status =
                mpKernelDevice ? mpKernelDevice->deviceRequest (QVKernelDevice::kRequestOut, QVKernelDevice::kRequestVendor,
                                                                QVKernelDevice::kToDevice, kVendorRequestName, 0, 0, block, &sent, false, 2)
                               : STATUS_NO_SUCH_DEVICE;
            if (!NT_SUCCESS (status))
                return STATUS_SUCCESS;
            std::memcpy (mDeviceName, block, kDeviceNameBytes);
            m_cSettings.setFriendlyName (mDeviceName);
            stcNotify (kNotifyNameChanged, 0);
            return STATUS_SUCCESS;
        }
        case EPT_GetSystemAudioDevice: r.setU32 (4, m_cSettings.mIsSystemAudioDevice ? 1 : 0); return STATUS_SUCCESS;
        case EPT_HasInterruptAudio: r.setU32 (4, mInterruptAudioInPipe || mInterruptAudioOutPipe ? 1 : 0); return STATUS_SUCCESS;
        case EPT_HasStreamingMode: r.setU32 (4, id.isKvb20IntDevice() ? 1 : 0); return STATUS_SUCCESS;
        case EPT_GetStreamingMode: r.setU32 (4, streamingMode()); return STATUS_SUCCESS;
        case EPT_SetStreamingMode:
        {
            if (!id.isKvb20IntDevice())
            {
                r.setU32 (4, 0);
                return STATUS_SUCCESS;
            }
            const int32_t before = m_cSettings.mStreamingMode;
            const int32_t wanted = int32_t (r.u32 (4));
            m_cSettings.mStreamingMode = wanted > 2 ? 2 : wanted <= 0 ? 1 : wanted;
            if (m_cSettings.mStreamingMode != before)
            {
                DbgPrint ("STREAMING MODE CHANGED\n");
                saveSettings();
                if (mpKernelDevice)
                    mpKernelDevice->surpriseRemovalPreparation();
                requestReenumerate (true);
            }
            r.setU32 (4, uint32_t (m_cSettings.mStreamingMode));
            return STATUS_SUCCESS;
        }
        default: return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS QVDevice::dispatchStreaming (QVDeviceFile* file, DispatchRecord& r)
{
    if (!file)
        return STATUS_NO_SUCH_FILE;
    QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    switch (r.command())
    {
        case EPTS_Nop: return STATUS_SUCCESS;
        case EPTS_IsStreamingClient: r.setU32 (4, mpStreamingClientFile == file ? 1 : 0); return STATUS_SUCCESS;
        case EPTS_SetStreamingClient:
        {
            if (!sm || !sm->block())
            {
                r.setU32 (4, 0);
                return STATUS_SUCCESS;
            }
            const uint64_t token = r.u64 (4);
            AudioSM& ring = sm->captureRing();
            if (token)
            {
                mpStreamingClientFile = file;
                // One 8-byte store: the clients read the token, aligned to 4 only, by its halves.
                ring.mStreamingClientToken = token;
                // A marker for the clients to test; never an address of the driver.
                ring.mStreamingClientMarker = 1;
            }
            else
            {
                mpStreamingClientFile = nullptr;
                ring.mStreamingClientToken = 0;
                ring.mStreamingClientMarker = 0;
            }
            r.setU32 (4, mpStreamingClientFile == file ? 1 : 0);
            return STATUS_SUCCESS;
        }
        case EPTS_IsSoloFile: r.setU32 (4, mpSoloFile == file ? 1 : 0); return STATUS_SUCCESS;
        case EPTS_SetSoloFile:
            mpSoloFile = r.u32 (4) ? file : nullptr;
            r.setU32 (4, mpSoloFile == file ? 1 : 0);
            return STATUS_SUCCESS;
        default: return STATUS_INVALID_PARAMETER;
    }
}

void QVDevice::forgetClientFile (QVDeviceFile* file)
{
    if (!file)
        return;
    if (mpSoloFile == file)
        mpSoloFile = nullptr;
    if (mpStreamingClientFile == file)
    {
        mpStreamingClientFile = nullptr;
        QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
        if (sm && sm->block())
        {
            sm->captureRing().mStreamingClientToken = 0;
            sm->captureRing().mStreamingClientMarker = 0;
        }
    }
}
