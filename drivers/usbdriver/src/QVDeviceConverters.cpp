// Channel layouts and the choice of the converters between client samples and the device's bytes.
#include "QVDevice.h"

#include "usbdriver/DeviceGroups.h"

namespace
{
bool isStereoMixMode (const UsbDeviceId& id, uint16_t status)
{
    return (id.is (UsbDeviceGroups::kMixerIfA) || id.is (UsbDeviceGroups::kMixerIfB)) && (status & 0x10);
}
bool is6ChannelOutMode (const UsbDeviceId& id, uint16_t status)
{
    return (id.is (UsbDeviceGroups::kMixerIfA) || id.is (UsbDeviceGroups::kMixerIfB)) && (status & 0x08);
}
} // namespace

void QVDevice::ChannelLayout::set (uint32_t clientChannels, uint32_t channels, uint32_t width)
{
    deviceChannels = channels;
    mSWChannels = clientChannels;
    sampleBytes = bytesPerSampleForBits (width);
    frameBytes = sampleBytes * channels;
    framesPerChunk = channels ? 65536 / channels : 32768;
}

bool QVDevice::isHighRateFourChannelOut() const
{
    // The mapping takes six-channel frames: a stream of another width keeps its own layout.
    const StreamFormat& f = streamFormat();
    return identity().is (UsbDeviceGroups::kHighRateIf) && f.rate >= 176400 && f.outChannels == 6 && f.outRes == 24;
}

void QVDevice::chooseIsoOutEncoder()
{
    const UsbDeviceId id = identity();
    const StreamFormat& f = streamFormat();
    mIsoOutEncoder = nullptr;
    switch (f.outRes)
    {
        case 16: mIsoOutEncoder = usbEncode16; break;
        case 20: mIsoOutEncoder = usbEncode24; break;
        case 24:
            mIsoOutEncoder = usbEncode24;
            if (isUsb2Device() && id.is (UsbDeviceGroups::kMixerIfA))
            {
                DbgPrint ("QVDevice::chooseIsoOutEncoder MixerIfA\n");
                if (isStereoMixMode (id, mMixerIfStatus))
                {
                    DbgPrint ("...2 channel out mode - use mapping converter\n");
                    mIsoOutEncoder = usbEncode24_6to2;
                }
                else if (is6ChannelOutMode (id, mMixerIfStatus))
                    DbgPrint ("...6 channel out mode - use default converter\n");
                else
                {
                    DbgPrint ("...4 channel out mode - use mapping converter\n");
                    mIsoOutEncoder = usbEncode24_6to4;
                }
            }
            else if (isHighRateFourChannelOut())
            {
                DbgPrint ("QVDevice::chooseIsoOutEncoder HighRateIf 4 channel out mode - use mapping converter\n");
                mIsoOutEncoder = usbEncode24_6to4;
            }
            break;
        case 32: mIsoOutEncoder = id.isTandemlink2Device() ? usbEncode32Msb : usbEncode32; break;
        default: break;
    }
}

void QVDevice::chooseIsoInDecoder()
{
    const UsbDeviceId id = identity();
    const StreamFormat& f = streamFormat();
    mIsoInDecoder = nullptr;
    switch (f.inRes)
    {
        case 16: mIsoInDecoder = usbDecode16; break;
        case 20: mIsoInDecoder = usbDecode24; break;
        case 24:
            mIsoInDecoder = usbDecode24;
            if (id.is (UsbDeviceGroups::kMixerIfA))
            {
                DbgPrint ("QVDevice::chooseIsoInDecoder MixerIfA\n");
                if (isStereoMixMode (id, mMixerIfStatus))
                    mIsoInDecoder = usbDecode24_2to6;
                else if (is6ChannelOutMode (id, mMixerIfStatus))
                {
                    DbgPrint ("...4 channel in mode - use default converter\n");
                    mIsoInDecoder = usbDecode24_4to6;
                }
                else
                    DbgPrint ("...6 channel in mode - default converter\n");
            }
            break;
        case 32:
            if (id.isTandemlink2Device())
            {
                DbgPrint ("choose usbDecode32Msb as input decoder\n");
                mIsoInDecoder = usbDecode32Msb;
            }
            else
                mIsoInDecoder = usbDecode32;
            break;
        default: break;
    }
}

void QVDevice::chooseInputPostProcessing()
{
    const UsbDeviceId id = identity();
    mRiaa[0] = mRiaa[1] = nullptr;
    mRiaaRun[0] = mRiaaRun[1] = nullptr;
    mRoutingIn.mode = ChannelRouting::kNone;
    mRoutingIn.setAllMasks();
    mRoutingIn.channels = streamFormat().inChannels;
    if (!isUsb2Device())
        return;
    if (!id.is (UsbDeviceGroups::kPhonoIf))
        return;
    for (uint32_t codec = 0; codec < 2; ++codec)
    {
        const CodecRecord& r = mCodecRegisters[codec];
        if (!r.loaded[21] || !(r.value[21] & 2))
            continue;
        DbgPrint (codec == 0 ? "RIAA filter channel 1+2\n" : "RIAA filter channel 3+4\n");
        mRiaa[codec] = &mRiaaStorage[codec];
        mRiaaRun[codec] =
            ZqQuadPoleFilterData::createRIAA (mRiaa[codec], int32_t (streamFormat().rate), int32_t (streamFormat().inChannels));
    }
}

DmaDecoder QVDevice::chooseDMADecoder (uint32_t mode, bool& ok)
{
    mDmaDecoderSlot = -1;
    if (!mBulkInPipe && !mInterruptAudioInPipe)
        return nullptr;
    const uint32_t channels = streamFormat().inChannels;
    if (mode == 32 && channels >= 18 && channels <= 32 && channels % 2 == 0)
        mDmaDecoderSlot = int32_t (8 + (channels - 18) / 2);
    else if (mode == 16 && channels >= 2 && channels <= 16 && channels % 2 == 0)
    {
        mDmaDecoderSlot = int32_t ((channels - 2) / 2);
        if (channels == 8)
            DbgPrint ("choose dmaDecode16To08At32Bit\n");
    }
    if (mDmaDecoderSlot < 0)
    {
        ok = false;
        return nullptr;
    }
    return DmaCodecTable.decoders[mDmaDecoderSlot];
}

void QVDevice::chooseDMAEncoder (bool& ok)
{
    mDmaEncoder = nullptr;
    mDmaEncoderSlot = -1;
    mInterruptOutLayout = false;
    ok = true;
    const UsbDeviceId id = identity();
    const bool interruptOut = id.usesHighSpeedInterruptAudio (true) && mInterruptAudioOutPipe;
    const uint32_t channels = streamFormat().outChannels;
    int32_t slot = -1;
    switch (channels)
    {
        case 2: slot = 0; break;
        case 4: slot = 1; break;
        case 6:
            slot = interruptOut ? 4 : 2;
            if (interruptOut)
                DbgPrint ("chooseDMAEncoder for the 6-channel interrupt board\n");
            break;
        case 8:
            slot = 3;
            if (interruptOut)
            {
                DbgPrint ("chooseDMAEncoder for the 8-channel interrupt board\n");
                slot = 5;
            }
            else if (id.is (UsbDeviceGroups::kMirrorOutIf))
            {
                DeviceOptions& o = deviceOptions();
                if (o.digitalOutSelector > 3)
                    o.digitalOutSelector = 0;
                slot = int32_t (12 + o.digitalOutSelector);
            }
            break;
        case 10:
            slot = 8;
            if (mInterruptAudioOutPipe)
            {
                DbgPrint ("bulkOrInterruptAudio_chooseDMAEncoder for interrupt based 10-chout\n");
                slot = 6;
            }
            break;
        case 12: slot = 9; break;
        case 14: slot = 10; break;
        case 16:
            slot = 11;
            if (mInterruptAudioOutPipe)
            {
                DbgPrint ("bulkOrInterruptAudio_chooseDMAEncoder for interrupt based 16-chout\n");
                slot = 7;
            }
            break;
        default: break;
    }
    if (slot < 0)
    {
        ok = false;
        DbgPrint ("QVDevice::chooseDMAEncoder no suitable encoder found for channel count:%d\n", int (channels));
        return;
    }
    mInterruptOutLayout = slot >= 4 && slot <= 7 && (interruptOut || mInterruptAudioOutPipe);
    mDmaEncoderSlot = slot;
    mDmaEncoder = DmaCodecTable.encoders[slot];
}
