// Channel layouts and the choice of the converters between client samples and the device's bytes.
#include "QVDevice.h"

#include "usbdriver/DeviceGroups.h"

namespace G = UsbDeviceGroups;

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
    return identity().is (G::kHighRateIf) && f.rate >= 176400 && f.outChannels == 6 && f.outRes == 24;
}

void QVDevice::chooseIsoOutEncoder()
{
    const UsbDeviceId id = identity();
    const StreamFormat& f = streamFormat();
    const bool highSpeed = isUsb2Device();
    mIsoOutEncoder = nullptr;
    switch (f.outRes)
    {
        case 16: mIsoOutEncoder = id.is (G::kReorder16If) ? usbEncode16EvenOdd : usbEncode16; break;
        case 20: mIsoOutEncoder = usbEncode24; break;
        case 24:
            mIsoOutEncoder = usbEncode24;
            if (highSpeed && (id.is (G::kMixerIfF) || id.is (G::kMixerIfC) || id.is (G::kMixerIfM)))
            {
                // The first two output routing entries pick which client pair feeds each device pair.
                const uint32_t first = mRoutingOut.map[0], second = mRoutingOut.map[1];
                DbgPrint ("QVDevice::chooseIsoOutEncoder output routing %d %d\n", int (first), int (second));
                if (first == 0 && second == 0)
                    mIsoOutEncoder = usbEncode24Route00;
                else if (first == 1 && second == 0)
                    mIsoOutEncoder = usbEncode24Route10;
                else if (first == 1 && second == 1)
                    mIsoOutEncoder = usbEncode24Route11;
            }
            else if (highSpeed && id.is (G::kMixerIfA))
            {
                DbgPrint ("QVDevice::chooseIsoOutEncoder MixerIfA\n");
                if (isMixerIfStereoMixMode())
                {
                    DbgPrint ("...2 channel out mode - use mapping converter\n");
                    mIsoOutEncoder = usbEncode24_6to2;
                }
                else if (isMixerIf6ChannelOutMode())
                    DbgPrint ("...6 channel out mode - use default converter\n");
                else
                {
                    DbgPrint ("...4 channel out mode - use mapping converter\n");
                    mIsoOutEncoder = usbEncode24_6to4;
                }
            }
            else if (highSpeed && id.is (G::kMixerIfE))
            {
                DbgPrint ("QVDevice::chooseIsoOutEncoder MixerIfE\n");
                if (isMixerIfStereoMixMode())
                {
                    DbgPrint ("...2 channel out mode - use mapping converter\n");
                    mIsoOutEncoder = usbEncode24_4to2;
                }
                else
                    DbgPrint ("...4 channel out mode - use default converter\n");
            }
            else if (isHighRateFourChannelOut())
            {
                DbgPrint ("QVDevice::chooseIsoOutEncoder HighRateIf 4 channel out mode - use mapping converter\n");
                mIsoOutEncoder = usbEncode24_6to4;
            }
            if (id.isIn (G::kKeyboardIfDevices))
            {
                DbgPrint ("mIsoOutEncoder = usbEncode24STD_Swap;\n");
                mIsoOutEncoder = usbEncode24STD_Swap;
            }
            else if (id.isIn (G::kBe24IfDevices))
                mIsoOutEncoder = usbEncode24_HML;
            else if (id.is (G::kMonoIf) && f.outChannels == 1)
                mIsoOutEncoder = usbEncode24_HLM;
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
            if (id.isIn (G::kBe24IfDevices))
            {
                DbgPrint ("choose usbDecode24_HML as input decoder\n");
                mIsoInDecoder = usbDecode24_HML;
            }
            if (id.is (G::kMonoIf) && f.inChannels == 1)
                mIsoInDecoder = usbDecode24_HLM;
            if (id.is (G::kMixerIfA))
            {
                DbgPrint ("QVDevice::chooseIsoInDecoder MixerIfA\n");
                if (isMixerIfStereoMixMode())
                    mIsoInDecoder = usbDecode24_2to6;
                else if (isMixerIf6ChannelOutMode())
                {
                    DbgPrint ("...4 channel in mode - use default converter\n");
                    mIsoInDecoder = usbDecode24_4to6;
                }
                else
                {
                    DbgPrint ("...6 channel in mode - default converter\n");
                    mIsoInDecoder = usbDecode24;
                }
            }
            if (id.is (G::kMixerIfE))
            {
                DbgPrint ("QVDevice::chooseIsoInDecoder MixerIfE\n");
                if (isMixerIfStereoMixMode())
                    mIsoInDecoder = usbDecode24_2to4;
            }
            if (id.is (G::kMixerIfD))
            {
                DbgPrint ("QVDevice::chooseIsoInDecoder MixerIfD\n");
                if (isMixerIfStereoMixMode())
                {
                    DbgPrint ("...stereo mix mode\n");
                    mIsoInDecoder = usbDecode24_2to6;
                }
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
    if (id.isIn (G::kKeyboardIfDevices))
    {
        DbgPrint ("QVDevice::chooseInputPostProcessing KeyboardIf - swap inputs 1 and 2\n");
        mRoutingIn.mode = ChannelRouting::kRemap;
        mRoutingIn.map[0] = 1;
        mRoutingIn.map[1] = 0;
    }
    if (!isUsb2Device())
        return;
    const bool digitalLocked = m_cSettings.mDeviceSettings.options.digitalRate != 0;
    if (id.is (G::kMixerIfF))
    {
        DbgPrint ("QVDevice::chooseInputPostProcessing MixerIfF\n");
        mRoutingIn.mode = ChannelRouting::kRemapAndMask;
        if (!digitalLocked)
            mRoutingIn.mask[2] = mRoutingIn.mask[3] = 0;
    }
    else if (id.is (G::kMixerIfC))
    {
        DbgPrint ("QVDevice::chooseInputPostProcessing MixerIfC\n");
        mRoutingIn.mode = ChannelRouting::kRemapAndMask;
        if (!digitalLocked)
            mRoutingIn.mask[4] = mRoutingIn.mask[5] = 0;
    }
    if (!digitalLocked)
    {
        if (id.is (G::kDjMixerA))
        {
            mRoutingIn.mode = ChannelRouting::kMask;
            mRoutingIn.mask[6] = mRoutingIn.mask[7] = 0;
        }
        else if (id.is (G::kDjMixerB) || id.is (G::kDjMixerC))
        {
            mRoutingIn.mode = ChannelRouting::kMask;
            mRoutingIn.mask[8] = mRoutingIn.mask[9] = 0;
        }
        else if (id.is (G::kMixerIfJ) || id.is (G::kZeroDigitalIf) || id.is (G::kMixerIfA) || id.is (G::kMixerIfE))
        {
            DbgPrint ("Zero Input On Digital\n");
            mRoutingIn.mode = ChannelRouting::kMask;
            mRoutingIn.mask[2] = mRoutingIn.mask[3] = 0;
        }
    }
    if (id.isIn (G::kMixerIfGDevices))
    {
        DbgPrint ("QVDevice::chooseInputPostProcessing MixerIfG - zero inputs 15 and 16\n");
        mRoutingIn.mode = ChannelRouting::kMask;
        mRoutingIn.mask[14] = mRoutingIn.mask[15] = 0;
    }
    if (!id.is (G::kPhonoIf))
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
    if (identity().is (G::kNexvaDevice))
    {
        DbgPrint ("chooseDMADecoder for PROD_DURNAVEL_NEXVA_i64_USB chan:%d\n", int (channels));
        if (channels == 8)
            return DmaCodecTable.dmaDecodeBlock08;
        if (channels == 16)
            return DmaCodecTable.dmaDecodeBlock16;
        if (channels == 32)
            return DmaCodecTable.dmaDecodeBlock32;
        DbgPrint ("...not supported\n");
        ok = false;
        return nullptr;
    }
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
    using namespace InterruptOutHandlers;
    mDmaEncoder = nullptr;
    mDmaEncoderSlot = -1;
    mPfnInterruptOutHandler = writeNoControlTail;
    mInterruptOutLayout = false;
    ok = true;
    const UsbDeviceId id = identity();
    const uint32_t channels = streamFormat().outChannels;
    if (id.is (G::kNexvaDevice))
    {
        DbgPrint ("chooseDMAEncoder for PROD_DURNAVEL_NEXVA_i64_USB chan:%d\n", int (channels));
        mDmaEncoder = channels == 8    ? DmaCodecTable.dmaEncodeBlock08
                      : channels == 16 ? DmaCodecTable.dmaEncodeBlock16
                      : channels == 32 ? DmaCodecTable.dmaEncodeBlock32
                                       : nullptr;
        if (!mDmaEncoder)
        {
            ok = false;
            DbgPrint ("QVDevice::chooseDMAEncoder no suitable encoder found for channel count:%d\n", int (channels));
        }
        return;
    }
    const bool interruptOut = id.usesHighSpeedInterruptAudio (true) && mInterruptAudioOutPipe;
    Handler handler = writeNoControlTail;
    int32_t slot = -1;
    switch (channels)
    {
        case 2: slot = 0; break;
        case 4: slot = 1; break;
        case 6:
            slot = 2;
            if (interruptOut)
            {
                DbgPrint ("chooseDMAEncoder for the 6-channel interrupt board\n");
                slot = 4;
                handler = writeControlTailDouble;
            }
            break;
        case 8:
            slot = 3;
            if (interruptOut)
            {
                DbgPrint ("chooseDMAEncoder for the 8-channel interrupt board\n");
                if (id.is (G::kNoInt8If))
                {
                    DbgPrint ("ERROR chooseDMAEncoder the 8-channel interrupt board keeps the bulk layout\n");
                    handler = writeControlTailSingle;
                }
                else
                {
                    slot = 5;
                    handler = writeControlTailDouble;
                }
            }
            else if (id.is (G::kMirrorOutIf))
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
                handler = writeControlTailDouble;
            }
            if (id.is (G::kDjMixerA) || id.is (G::kDjMixerB))
                slot = mInterruptAudioOutPipe ? 17 : 16;
            break;
        case 12: slot = 9; break;
        case 14: slot = 10; break;
        case 16:
            slot = 11;
            if (mInterruptAudioOutPipe)
            {
                DbgPrint ("bulkOrInterruptAudio_chooseDMAEncoder for interrupt based 16-chout\n");
                slot = 7;
                handler = writeControlTailDouble;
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
    mPfnInterruptOutHandler = handler;
    mInterruptOutLayout = handler == writeControlTailDouble;
    mDmaEncoderSlot = slot;
    mDmaEncoder = DmaCodecTable.encoders[slot];
}
