// The device's side of the control and MIDI channel: its groups, where its input goes, the halt report.
#include "AjDeviceGroups.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"

namespace G = UsbDeviceGroups;

AjGroups QVDevice::ajGroups() const
{
    const UsbDeviceId id = identity();
    AjGroups g;
    g.regularMidi = usesAjRegularMidiInterface();
    g.bulkChannel = id.hasAjBulkChannel();
    g.kvb = id.isKvbDevice();
    g.durnavelBulk = id.usesHighSpeedInterruptAudio (mbHighSpeedBus ? 1 : 0) != 0;
    g.interruptAudioOut = g.durnavelBulk && id.usesInterruptAudioOut (mInterruptAudioOutPipe);
    g.mixerMember = id.is (G::kMixerIfA) || id.is (G::kMixerIfB) || id.is (G::kMixerIfD) || id.is (G::kMixerIfE);
    g.m4c1Group = id.isIn (G::kAjM4C1Devices);
    g.vantrel = id.is (G::kVantrelIf);
    g.singlePacket = id.is (G::kSinglePacketIf);
    g.fixedM1C1 = id.is (G::kFixedM1C1If);
    return g;
}

void QVDevice::onAjInPipeHalted()
{
    if (mStreamingStarted && !hasHardwareFailure() && mpKernelDevice)
        mpKernelDevice->queueStreamWork (kWorkResetAjInPipe, "onAjInPipeHalted");
    else
        DbgPrint ("QVDevice::onAjInPipeHalted isStreamingStarted(this):%d mbDeviceHardwareFailure:%d\n", int (mStreamingStarted),
                  int (hasHardwareFailure()));
}

void QVDevice::ajMidiIn (AjInLayout layout, const uint8_t* data, uint32_t length)
{
    if (!mpKernelDevice)
        return;
    switch (layout)
    {
        case AjInLayout::RegularMidi: mpKernelDevice->midiInRaw (data, length); break;
        case AjInLayout::M4M4C1: mpKernelDevice->midiInM4M4C1 (data); break;
        case AjInLayout::M4C1: mpKernelDevice->midiInM4C1 (data); break;
        case AjInLayout::M1C1: mpKernelDevice->midiInM1C1 (data); break;
        case AjInLayout::M2: mpKernelDevice->midiInM2 (data); break;
        case AjInLayout::MixerIf: break;
    }
}

void QVDevice::midiInM4C1 (const uint8_t (&packet)[5])
{
    if (mpKernelDevice)
        mpKernelDevice->midiInM4C1 (packet);
}

uint32_t QVDevice::ajStreamRate() const { return uint32_t (streamFormat().rate); }
