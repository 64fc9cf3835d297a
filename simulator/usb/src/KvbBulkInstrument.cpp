/*
 * Simulates an audio instrument whose input and output each run over a bulk, interrupt or
 * isochronous endpoint, as the options choose. Descriptors announce the layout, control requests
 * set the clock and the input selection, and in() and out() then move audio, paced by comparing
 * the elapsed microframes with the current rate. Input is a generated test signal; output is
 * decoded into samples for bulkOutPattern, while embedded MIDI bytes are collected and passed to
 * receiveMidi. A nonzero digitalRate overrides clockRate wherever a rate is used. The public
 * methods take kvbMutex around the stream state; the packet helpers expect it to be held already.
 */
#include "sim_usb/KvbBulkInstrument.h"

#include <cstdint>
#include <cstring>

namespace TlSim::Usb
{

namespace
{
void add (std::vector<uint8_t>& c, std::initializer_list<uint8_t> bytes) { c.insert (c.end(), bytes); }

// Both the rate check and the format descriptors read this table. The format descriptor states its
// entry count as a literal 4, in its length and in its last byte, so a new rate means changing
// those too.
constexpr uint32_t kRates[] = { 44100, 48000, 88200, 96000 };
constexpr uint16_t kBulkPacket = 512;
constexpr size_t kUnitBytes = 512;

bool supported (uint32_t rate)
{
    for (uint32_t r : kRates)
        if (r == rate)
            return true;
    return false;
}

// A word of a unit's trailer that the host watches while its request is in flight: stored whole,
// with release, as the host loads it (byte by byte where it is not aligned for that).
void storeWatchedWord (uint8_t* at, const uint8_t* from)
{
    if (reinterpret_cast<uintptr_t> (at) % alignof (uint32_t) == 0)
    {
        // The copy through a local word allows any alignment of the source and keeps its byte
        // order, while the target still changes in one store.
        uint32_t word;
        std::memcpy (&word, from, sizeof word);
        __atomic_store_n (reinterpret_cast<uint32_t*> (at), word, __ATOMIC_RELEASE);
        return;
    }
    for (size_t i = 0; i < sizeof (uint32_t); ++i)
        __atomic_store_n (&at[i], from[i], __ATOMIC_RELEASE);
}

// Largest isochronous packet of `channels` 24-bit samples: a frame more than 96 kHz gives per microframe.
uint16_t isoPacketBytes (int channels) { return uint16_t ((96000 / 8000 + 1) * 3 * channels); }

// The type numbers are this code's own tags: 2 and 3 match the USB transfer type bits, but
// isochronous must be translated to 0x05 when the descriptor is written.
struct Endpoint
{
    uint8_t address;
    uint8_t type; // 1 isochronous, 2 bulk, 3 interrupt
    uint16_t size;
};

// One streaming interface: alternate 0 without endpoints, alternate 1 with all channels and the
// endpoints, further alternates with fewer channels on the same endpoints (the lanes carry any even
// count).
void streamingInterface (std::vector<uint8_t>& c, uint8_t number, bool isIn, int channels, std::initializer_list<Endpoint> endpoints)
{
    add (c, { 9, 4, number, 0, 0, 0x01, 0x02, 0, 0 });
    uint8_t alternate = 1;
    for (int n = channels; n >= 2; n -= 2)
    {
        // With 8 channels the loop runs four times: alternate 1 has 8 channels, then alternates 2,
        // 3 and 4 have 2, 4 and 6. The full count therefore comes first and is not repeated. Fewer
        // than 2 channels leave alternate 0 alone.
        const int count = alternate == 1 ? channels : (alternate - 1) * 2;
        add (c, { 9, 4, number, alternate, uint8_t (endpoints.size()), 0x01, 0x02, 0, 0 });
        add (c, { 7, 0x24, 0x01, uint8_t (isIn ? 3 : 1), 1, 0x01, 0x00 });
        // The length is 8 fixed bytes plus 3 for each of the four rates, 20 in all. The loop below
        // must append exactly those 12 bytes, low byte first, or a host would misread what
        // follows.
        add (c, { 8 + 3 * 4, 0x24, 0x02, 0x01, uint8_t (count), 3, 24, 4 });
        for (uint32_t r : kRates)
            add (c, { uint8_t (r), uint8_t (r >> 8), uint8_t (r >> 16) });
        // Attribute 0x05 is isochronous with asynchronous synchronisation. The interval is 0 for
        // bulk and 1 for the periodic types, which at high speed means every microframe.
        for (const Endpoint& e : endpoints)
            add (c, { 7, 5, e.address, uint8_t (e.type == 1 ? 0x05 : e.type), uint8_t (e.size), uint8_t (e.size >> 8),
                      uint8_t (e.type == 2 ? 0 : 1) });
        ++alternate;
    }
}
} // namespace

KvbBulkInstrument::KvbBulkInstrument (const InstrumentKind& kind, uint64_t uid) : KvbBulkInstrument (kind, uid, Options()) {}

KvbBulkInstrument::KvbBulkInstrument (const InstrumentKind& kind, uint64_t uid, const Options& options)
    : Instrument (kind, uid), variant (options)
{
}

std::vector<uint8_t> KvbBulkInstrument::deviceDescriptor() const
{
    const uint16_t vendor = kind().vendorId, product = kind().productId;
    // Two-byte fields are little-endian, hence the split of the vendor and product numbers.
    // Strings 1, 2 and 3 are referenced here; stringDescriptor() answers string 1 itself for US
    // English.
    return {
        18,   1,    0x00, 0x02, 0xEF, 0x02, 0x01, 64, uint8_t (vendor), uint8_t (vendor >> 8), uint8_t (product), uint8_t (product >> 8),
        0x00, 0x01, 1,    2,    3,    1
    };
}

std::vector<uint8_t> KvbBulkInstrument::configurationDescriptor (uint8_t index) const
{
    if (index != 0)
        return {};
    // Bytes 2 and 3, the total length, stay zero until the interfaces are appended, because their
    // size depends on the channel counts.
    std::vector<uint8_t> c = { 9, 2, 0, 0, 2, 1, 0, 0x80, 250 };
    auto endpoint = [] (uint8_t address, Transport t, uint16_t isoSize, uint16_t interruptSize)
    {
        return t == Transport::iso         ? Endpoint { address, 1, isoSize }
               : t == Transport::interrupt ? Endpoint { address, 3, interruptSize }
                                           : Endpoint { address, 2, kBulkPacket };
    };
    // An isochronous packet has room for 13 frames, 39 bytes a channel. The interrupt size of 964
    // is also the shortest piece outPiece() plays, so the two must change together.
    const Endpoint out = endpoint (kAudioOutEndpoint, variant.out, isoPacketBytes (kind().outputs), 964);
    const Endpoint keepAlive = { kKvbKeepAliveEndpoint, uint8_t (variant.isoKeepAlive ? 1 : 2),
                                 uint16_t (variant.isoKeepAlive ? 4 : kBulkPacket) };
    const Endpoint in = endpoint (kAudioInEndpoint, variant.in, isoPacketBytes (kind().inputs), 1024);
    streamingInterface (c, kKvbBulkOutInterface, false, kind().outputs, { out, keepAlive });
    streamingInterface (c, kKvbBulkInInterface, true, kind().inputs, { in });
    // This has to follow the last append, since the host uses the total length to fetch the whole
    // configuration.
    c[2] = uint8_t (c.size());
    c[3] = uint8_t (c.size() >> 8);
    return c;
}

std::vector<uint8_t> KvbBulkInstrument::stringDescriptor (uint8_t index, uint16_t languageId) const
{
    if (index == 1 && languageId == 0x0409)
    {
        const std::string text = "KVB Audio";
        // The length counts two header bytes and two bytes a character: 9 characters give 20.
        // Widening each character with a zero byte is valid UTF-16 for ASCII text only.
        std::vector<uint8_t> d = { uint8_t (2 + 2 * text.size()), 3 };
        for (char ch : text)
            d.insert (d.end(), { uint8_t (ch), 0 });
        return d;
    }
    return Instrument::stringDescriptor (index, languageId);
}

// Returns the number of bytes placed in data, 0 for an accepted write, and no value for a request
// it does not take.
std::optional<size_t> KvbBulkInstrument::controlRequest (const usb::SetupPacket& s, uint8_t* data)
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    const bool in = s.bmRequestType & usb::kDirectionIn;
    const uint8_t type = s.bmRequestType & 0x60, recipient = s.bmRequestType & 0x1F;
    if (type == usb::kRequestTypeVendor && recipient == usb::kRecipientDevice && s.bRequest == kVendorRequestInputSelect)
    {
        if (in)
        {
            if (s.wLength < 1)
                return std::nullopt;
            // Bit 2 is worked out at each read from the digital input and is not stored: a select
            // of 0x20 reads as 0x24 while a digital rate is set.
            data[0] = uint8_t ((select & ~0x04) | (digitalRate ? 0x04 : 0));
            return 1;
        }
        // Bit 2 is the device's own; the rest is the host's.
        selectWrites.push_back (uint8_t (s.wValue));
        // The log keeps the value as the host sent it, but the state drops bit 2: a write of 0x25
        // is logged as 0x25 and stored as 0x21.
        select = uint8_t (s.wValue & ~0x04);
        return 0;
    }
    // Sampling frequency of an endpoint: SET_CUR 1, GET_CUR 0x81, 3 bytes.
    if (type != usb::kRequestTypeClass || recipient != usb::kRecipientEndpoint || s.wValue != 0x0100 || s.wLength < 3)
        return std::nullopt;
    if (!in && s.bRequest == 0x01)
    {
        // The rate is little-endian, so 0x44 0xAC 0x00 gives 44100. It is logged before the check,
        // so the log also holds rates that are refused.
        const uint32_t r = uint32_t (data[0] | data[1] << 8 | data[2] << 16);
        rateLog.push_back ({ true, uint8_t (s.wIndex), r });
        if (!supported (r))
            return std::nullopt;
        // One clock serves both directions; the endpoint number is logged but does not select
        // anything. While a digital input is present the new value is kept and takes effect once
        // that input is gone.
        clockRate = r;
        return 0;
    }
    if (in && s.bRequest == 0x81)
    {
        rateLog.push_back ({ false, uint8_t (s.wIndex), 0 });
        const uint32_t r = digitalRate ? digitalRate : clockRate;
        data[0] = uint8_t (r);
        data[1] = uint8_t (r >> 8);
        data[2] = uint8_t (r >> 16);
        return 3;
    }
    return std::nullopt;
}

// Returns the bytes written, or no value when nothing is due. The isochronous path answers each
// call with a packet, possibly an empty one; the other transports deliver whole 512-byte units.
std::optional<size_t> KvbBulkInstrument::in (uint8_t endpoint, uint64_t frame, uint8_t* data, size_t maxLength)
{
    if (endpoint == kAudioInEndpoint && variant.in == Transport::iso)
    {
        std::lock_guard<std::mutex> lock (kvbMutex);
        return isoInPacket (frame, data, maxLength);
    }
    if (endpoint != kAudioInEndpoint || maxLength < kUnitBytes)
        return std::nullopt;
    std::lock_guard<std::mutex> lock (kvbMutex);
    // A pause of more than 10 ms starts a new stream.
    if (!inRunning || frame < inLast || frame - inLast > 80)
    {
        // frame counts microframes, 8000 a second, so the limit of 80 is 10 ms. A frame number
        // that runs backwards also restarts the stream, which keeps the unsigned subtraction from
        // wrapping.
        inRunning = true;
        inStart = frame;
        inUnits = 0;
        inFrames = 0;
    }
    inLast = frame;
    const bool wide = !(select & 0x20); // 32 lanes of 16-bit words, else 16 lanes of bytes
    // Both layouts fill 512 bytes: 4 frames of 2 x 32 two-byte words, or 8 frames of 2 x 32 bytes.
    const uint32_t framesPerUnit = wide ? 4 : 8;
    const uint32_t r = digitalRate ? digitalRate : clockRate;
    // Counting from the stream's start keeps rounding from adding up. At 48000 Hz with 4 frames a
    // unit, the first microframe has 6 frames due, so 1 unit; the second has 12, so 3 in total,
    // and two more polls succeed.
    const uint64_t due = (frame - inStart + 1) * r / 8000 / framesPerUnit;
    if (inUnits >= due)
        return std::nullopt;
    // Built aside and copied in order, so that the unit's last two words (where the host keeps its
    // markers and watches them) land last, as the device's DMA writes them: a changed marker shows
    // the unit before it. The host reads nothing else of a unit in flight.
    uint8_t unit[kUnitBytes];
    encodeInputUnit (unit, wide, kind().inputs, inFrames);
    std::memcpy (data, unit, kUnitBytes - 8);
    // encodeInputUnit() leaves the trailer zero, so these two stores overwrite the host's markers
    // with zeros. They must stay after the copy of the audio.
    storeWatchedWord (data + kUnitBytes - 8, unit + kUnitBytes - 8);
    storeWatchedWord (data + kUnitBytes - 4, unit + kUnitBytes - 4);
    inFrames += framesPerUnit;
    ++inUnits;
    return kUnitBytes;
}

size_t KvbBulkInstrument::isoInPacket (uint64_t frame, uint8_t* data, size_t maxLength)
{
    // 24-bit little-endian frames, as many per microframe as the clock gives.
    if (!inRunning || frame < inLast || frame - inLast > 80)
    {
        inRunning = true;
        inFrames = 0;
        inFraction = 0;
    }
    inLast = frame;
    const int channels = kind().inputs;
    // The remainder carries over to the next packet. At 44100 Hz the first packet gets 5 frames
    // and leaves 4100; the next has 48200 to divide and gets 6.
    inFraction += digitalRate ? digitalRate : clockRate;
    uint64_t frames = inFraction / 8000;
    inFraction %= 8000;
    const size_t frameBytes = size_t (3 * channels);
    // A short buffer cuts the packet to whole frames. inFrames advances by what was sent, so the
    // test signal continues without a gap.
    if (frames * frameBytes > maxLength)
        frames = frameBytes ? maxLength / frameBytes : 0;
    for (uint64_t f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch)
        {
            const uint32_t v = uint32_t (testSample (ch, inFrames + f, 24));
            uint8_t* at = data + f * frameBytes + size_t (ch) * 3;
            at[0] = uint8_t (v);
            at[1] = uint8_t (v >> 8);
            at[2] = uint8_t (v >> 16);
        }
    inFrames += frames;
    ++inUnits;
    return size_t (frames * frameBytes);
}

// Tells whether that many more frames fit, without booking them: the caller adds to
// outStreamFrames once it takes the data. A refused attempt still updates outLast, so a host that
// keeps retrying does not look like a new stream.
bool KvbBulkInstrument::outRoom (uint64_t frame, uint32_t frames, uint32_t fifo)
{
    // The FIFO takes frames while it has room; it drains at the clock's rate.
    if (!outRunning || frame < outLast || frame - outLast > 80)
    {
        outRunning = true;
        outStart = frame;
        outStreamUnits = outStreamFrames = 0;
    }
    outLast = frame;
    const uint32_t r = digitalRate ? digitalRate : clockRate;
    // At 48000 Hz, 6 frames have been played in the stream's first microframe and 12 by the
    // second. The host may be ahead of that by the FIFO's size.
    const uint64_t played = (frame - outStart + 1) * r / 8000;
    return outStreamFrames + frames <= played + fifo;
}

// Returns false before touching the audio, the MIDI or the counters, so a refused unit leaves no
// trace there.
bool KvbBulkInstrument::outUnit (uint64_t frame, const uint8_t* unit, std::vector<uint8_t>& midi)
{
    if (!outRoom (frame, kOutFramesPerUnit, kOutFifoUnits * kOutFramesPerUnit))
        return false;
    const int channels = kind().outputs < PatternCheck::kMaxChannels ? kind().outputs : PatternCheck::kMaxChannels;
    int32_t samples[kOutFramesPerUnit][PatternCheck::kMaxChannels];
    decodeOutputUnit (unit, channels, samples);
    for (uint32_t f = 0; f < kOutFramesPerUnit; ++f)
        bulkOutPattern.frame (samples[f], channels, 24);
    // The host may still write the MIDI byte of a unit in flight as the device takes the unit.
    const uint8_t midiByte = __atomic_load_n (&unit[480], __ATOMIC_RELAXED);
    // 0xFD is the filler that means no MIDI byte in this unit.
    if (midiByte != 0xFD)
        midi.push_back (midiByte);
    ++outUnits;
    ++outStreamUnits;
    outStreamFrames += kOutFramesPerUnit;
    return true;
}

bool KvbBulkInstrument::outPiece (uint64_t frame, const uint8_t* piece, size_t length, std::vector<uint8_t>& midi)
{
    // 20 frames of 48 bytes around the two tail places (432, 914) that carry MIDI.
    constexpr uint32_t kFrames = 20;
    if (length < 964)
        return true; // a short piece carries nothing the device plays
    if (!outRoom (frame, kFrames, kOutFifoPieces * kFrames))
        return false;
    const int channels = kind().outputs < PatternCheck::kMaxChannels ? kind().outputs : PatternCheck::kMaxChannels;
    for (uint32_t f = 0; f < kFrames; ++f)
    {
        // Frames 0 to 8 fill bytes 0 to 431, frames 9 to 18 fill 434 to 913 and frame 19 fills 916
        // to 963. The two-byte gaps at 432 and 914 hold the MIDI places.
        const size_t at = f < 9 ? 48 * f : f < 19 ? 434 + 48 * (f - 9) : 916;
        int32_t samples[kOutFramesPerUnit][PatternCheck::kMaxChannels];
        decodeOutputUnit (piece + at, channels, samples, 1);
        bulkOutPattern.frame (samples[0], channels, 24);
    }
    // Reading the lower place first keeps the MIDI bytes in stream order.
    for (size_t at : { size_t (432), size_t (914) })
        if (piece[at] != 0xFD)
            midi.push_back (piece[at]);
    ++outUnits;
    outStreamFrames += kFrames;
    return true;
}

// Returns whether the data was taken; false means the FIFO is full or the endpoint is not one of
// the two handled here. MIDI is gathered in a local list and delivered after the lock's scope
// ends, so receiveMidi does not run under kvbMutex.
bool KvbBulkInstrument::out (uint8_t endpoint, uint64_t frame, const uint8_t* data, size_t length)
{
    if (endpoint == kKvbKeepAliveEndpoint)
    {
        {
            std::lock_guard<std::mutex> lock (kvbMutex);
            ++keepAlive;
        }
        // A bulk endpoint 4 carries the control channel's MIDI bytes, padded with 0xFD.
        if (!variant.isoKeepAlive)
        {
            std::vector<uint8_t> midi;
            for (size_t i = 0; i < length; ++i)
                if (data[i] != 0xFD)
                    midi.push_back (data[i]);
            if (!midi.empty())
                receiveMidi (midi.data(), midi.size());
        }
        return true;
    }
    if (endpoint != kAudioOutEndpoint)
        return false;
    std::vector<uint8_t> midi;
    bool taken = true;
    {
        std::lock_guard<std::mutex> lock (kvbMutex);
        const int channels = kind().outputs < PatternCheck::kMaxChannels ? kind().outputs : PatternCheck::kMaxChannels;
        if (variant.out == Transport::interrupt)
            taken = outPiece (frame, data, length, midi);
        else if (variant.out == Transport::iso)
        {
            // 24-bit little-endian frames; a partial frame is left out.
            const size_t frameBytes = size_t (3 * kind().outputs);
            int32_t samples[PatternCheck::kMaxChannels];
            // The step uses the instrument's full channel count, though fewer may be checked, so
            // frames stay aligned. The test for zero frameBytes prevents an endless loop.
            for (size_t at = 0; frameBytes && at + frameBytes <= length; at += frameBytes)
            {
                for (int ch = 0; ch < channels; ++ch)
                {
                    const uint8_t* b = data + at + size_t (ch) * 3;
                    // Shifting up by 8 and back down copies the sign bit: 0xFFFFFF becomes -1.
                    samples[ch] = int32_t (uint32_t (b[0] | b[1] << 8 | b[2] << 16) << 8) >> 8;
                }
                bulkOutPattern.frame (samples, channels, 24);
            }
            ++outUnits;
        }
        else
            for (size_t at = 0; taken && at + kUnitBytes <= length; at += kUnitBytes)
                taken = outUnit (frame, data + at, midi);
    }
    if (!midi.empty())
        receiveMidi (midi.data(), midi.size());
    return taken;
}

// Writes the samples as bit planes, most significant bit first. A sample of 0x800000 on channel 0
// sets just bit 0 of the frame's first byte. The trailer words and the lanes without a channel
// keep the zeros of the initial clear.
void KvbBulkInstrument::encodeInputUnit (uint8_t* unit, bool wide, int channels, uint64_t firstFrame)
{
    // A frame is two halves (even channels, then odd ones) of 32 words: word j holds bit 31 - j of
    // every lane's sample, words 24..31 are the trailer.
    const uint32_t wordBytes = wide ? 2 : 1, lanes = wide ? 16 : 8, frames = wide ? 4 : 8;
    std::memset (unit, 0, kUnitBytes);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t h = 0; h < 2; ++h)
        {
            uint8_t* half = unit + (2 * f + h) * 32 * wordBytes;
            for (uint32_t k = 0; k < lanes; ++k)
            {
                const int ch = int (2 * k + h);
                if (ch >= channels)
                    continue;
                const uint32_t v = uint32_t (testSample (ch, firstFrame + f, 24)) << 8;
                for (uint32_t j = 0; j < 24; ++j)
                    if (v >> (31 - j) & 1)
                    {
                        // Channel 18 in the wide layout is lane 9 of the even half, so its bits go
                        // to bit 1 of the second byte of each word.
                        const uint32_t bit = k % 8, byte = wide ? 2 * j + k / 8 : j;
                        half[byte] = uint8_t (half[byte] | (1u << bit));
                    }
            }
        }
}

// Unlike the input layout, the halves here have no trailer: 24 bytes each, 8 lanes wide. Channel 5
// is read from bit 2 of the odd half. Channels from 16 up have no lane and decode as zero. The
// limit on frames protects the caller's array.
void KvbBulkInstrument::decodeOutputUnit (const uint8_t* unit, int channels, int32_t (*samples)[PatternCheck::kMaxChannels],
                                          uint32_t frames)
{
    // Host to device a frame is 48 bytes: 24 words of the even channels, then 24 of the odd ones.
    for (uint32_t f = 0; f < frames && f < kOutFramesPerUnit; ++f)
        for (int ch = 0; ch < channels; ++ch)
        {
            const uint8_t* half = unit + f * 48 + (ch % 2) * 24;
            const int lane = ch / 2;
            uint32_t v = 0;
            for (uint32_t j = 0; j < 24; ++j)
                v = v << 1 | (lane < 8 ? (half[j] >> lane & 1u) : 0u);
            samples[f][ch] = int32_t (v << 8) >> 8;
        }
}

// On the unit transports this restarts with each new stream; on the isochronous one it counts
// packets across pauses.
uint64_t KvbBulkInstrument::bulkUnitsIn() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return inUnits;
}

uint64_t KvbBulkInstrument::bulkUnitsOut() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return outUnits;
}

AudioCheck KvbBulkInstrument::bulkOutputCheck() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return bulkOutPattern.counts();
}

// The samples taken by out() go to bulkOutPattern, so the counts have to come from there.
AudioCheck KvbBulkInstrument::audioCheck() const { return bulkOutputCheck(); }

// Clears the pattern check alone; unit counts, request logs and the stream's FIFO position carry
// on.
void KvbBulkInstrument::resetOutputCheck()
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    bulkOutPattern.reset();
}

uint64_t KvbBulkInstrument::keepAlivePackets() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return keepAlive;
}

// A nonzero rate makes the digital input the clock for both directions and sets bit 2 of the input
// selection; 0 removes it and the rate last set by the host applies again.
void KvbBulkInstrument::setDigitalInput (uint32_t rate)
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    digitalRate = rate;
}

uint8_t KvbBulkInstrument::inputSelect() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return uint8_t ((select & ~0x04) | (digitalRate ? 0x04 : 0));
}

uint32_t KvbBulkInstrument::rate() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return digitalRate ? digitalRate : clockRate;
}

std::vector<uint8_t> KvbBulkInstrument::inputSelectWrites() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return selectWrites;
}

// Entries are in order of arrival: reads appear with a rate of 0, and writes include those that
// were refused.
std::vector<KvbBulkInstrument::RateRequest> KvbBulkInstrument::rateRequests() const
{
    std::lock_guard<std::mutex> lock (kvbMutex);
    return rateLog;
}

} // namespace TlSim::Usb
