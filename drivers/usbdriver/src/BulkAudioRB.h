// A bulk audio request slot of the chip family's bulk-streaming devices: its own IRP and 128 KiB of
// contiguous data (256 units of 512 bytes) after the 128-byte URB. Input units are marked before the
// request goes down, so units the device did not fill can be told; output units carry the MIDI byte
// place and a control byte from the control channel's FIFO.
#pragma once

#include "ByteFifo.h"
#include "QvDriverSM.h"

#include "kernel/Wdm.h"
#include "usb/Usb.h"

class QVDevice;
class UsbPipe;

class BulkAudioRB
{
public:
    static constexpr uint32_t kUrbBytes = 128;
    static constexpr uint32_t kUnitBytes = 512;
    static constexpr uint32_t kUnits = 256;
    static constexpr uint32_t kDataBytes = kUnitBytes * kUnits;
    static constexpr uint32_t kBlockBytes = kUrbBytes + kDataBytes;
    // Unit offsets.
    static constexpr uint32_t kMarkerA = 504, kMarkerB = 508;
    static constexpr uint32_t kMarkerAValue = 0xDEADBEEF, kMarkerBValue = 0xBAADF00D;
    static constexpr uint32_t kMidiByte = 480, kControlByte = 481;
    static constexpr uint8_t kNoMidi = 0xFD, kControlBits = 0x18;

    explicit BulkAudioRB (QVDevice* device = nullptr) : mpDevice (device) {}
    ~BulkAudioRB() { free(); }
    BulkAudioRB (const BulkAudioRB&) = delete;
    BulkAudioRB& operator= (const BulkAudioRB&) = delete;

    bool bind (CCHAR irpStackSize, UsbPipe* pipe);
    void armIn() { arm (false); }
    void armOut() { arm (true); }
    bool prepareIn (uint32_t sequence);
    // `lastByte` is the device's last control byte, kept from one request to the next.
    bool prepareOut (uint32_t sequence, ByteFifo& fifo, uint8_t& lastByte);
    void unuse();
    void cancel();
    void free();

    static void writeInputMarkers (uint8_t* data);
    static void writeOutputUnitBytes (uint8_t* data, ByteFifo& fifo, uint8_t& lastByte);
    // Units the device has filled so far in a request in flight: every unit up to the last one (scanned
    // from the end down to `processed`) whose markers were overwritten.
    static uint32_t receivedUnits (const uint8_t* data, uint32_t processed = 0);
    // Claims the next run of at most `limit` received units not yet taken, so that every unit is
    // decoded once whether the service or the completion gets to it; returns the count, `first` the
    // first unit.
    uint32_t takeUnits (uint32_t available, uint32_t limit, uint32_t& first);

    UsbPipe* pipe() const { return mpPipe; }
    QVDevice* device() const { return mpDevice; }
    void setDevice (QVDevice* device) { mpDevice = device; }
    PIRP irp() const { return mpIrp; }
    URB* urb() const { return static_cast<URB*> (mpBlock); }
    uint8_t* data() const { return mpData; }
    int32_t useCount() const { return __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST); }
    uint32_t transferred() const;

    // The sequences, the processed units, the fill position and the completion mark of a slot in use
    // change under the device's streaming files lock, which the service pass holds while it reads them.
    uint32_t mSequence = 0;       // nonzero while the real-time service has not consumed the request
    uint32_t mOutputSequence = 0; // second marker of output slots
    uint32_t mProcessedUnits = 0;
    uint32_t mOutputFillPosition = 0;
    uint32_t mSequenceCopy = 0;
    uint32_t mCompleted = 0;

private:
    void arm (bool output);
    bool claim (uint32_t sequence, bool output);
    void fillUrb (ULONG flags, ULONG length);

    UsbPipe* mpPipe = nullptr;
    QVDevice* mpDevice;
    PIRP mpIrp = nullptr;
    void* mpBlock = nullptr;
    uint8_t* mpData = nullptr;
    int32_t mUseCount = 0;
    ContiguousMemory mMemory;
};

// The vendor-request byte of the DMA input mode: more than 16 input channels clear bit 5 and select 32
// channels, otherwise bit 5 is set and 16 selected; the block-format device always keeps bit 5; bit 4 is
// always set. Returns the byte to write back; `mode` gets 16 or 32.
uint8_t dmaInputModeByte (uint8_t read, uint32_t inputChannels, bool blockFormatDevice, uint32_t& mode);
