// Host buffer blocks, sample buffers and the transfer routines between them and the driver's rings.
#include "asio_client/BufferBlock.h"

#include "asio_client/QVWinDevice.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace asio_client
{

// ---------------------------------------------------------------------------------------------
// BufferBlock

void BufferBlock::reset (bool withSilence)
{
    channels = frames = samples = capacity = 0;
    half[0] = half[1] = nullptr;
    scratch = nullptr;
    std::memset (channelPointers, 0, sizeof channelPointers);
    silence = nullptr;
    hasSilence = withSilence;
    firstChannel = 0;
}

void BufferBlock::free()
{
    std::free (half[0]);
    std::free (half[1]);
    std::free (scratch);
    std::free (silence);
    half[0] = half[1] = scratch = silence = nullptr;
    std::memset (channelPointers, 0, sizeof channelPointers);
}

void BufferBlock::allocate (int32_t first, uint32_t channelCount, uint32_t frameCount, bool twoHalves)
{
    const uint64_t bytes64 = uint64_t (channelCount) * frameCount * 4;
    const uint32_t bytes = bytes64 > 0xFFFFFFFFull ? 0 : uint32_t (bytes64);
    bool fresh = false;
    if (capacity < bytes || bytes64 != bytes)
    {
        free();
        capacity = bytes;
        fresh = true;
    }
    firstChannel = first;
    channels = bytes ? channelCount : 0;
    frames = bytes ? frameCount : 0;
    samples = channels * frames;
    if (fresh && samples)
    {
        scratch = static_cast<int32_t*> (std::malloc (capacity));
        if (twoHalves)
        {
            half[0] = static_cast<int32_t*> (std::malloc (capacity));
            half[1] = static_cast<int32_t*> (std::malloc (capacity));
        }
        if (hasSilence)
            silence = static_cast<int32_t*> (std::malloc (capacity));
    }
    for (int32_t* p : { half[0], half[1], scratch, silence })
        if (p)
            std::memset (p, 0, capacity);
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < kChannelPointers; ++j)
            getChannel (h, uint32_t (firstChannel + j), false, &channelPointers[h][j]);
}

bool BufferBlock::getChannel (int h, uint32_t channel, bool clampToFirst, int32_t** out) const
{
    uint32_t k = channel - uint32_t (firstChannel);
    if (k >= channels && clampToFirst)
        k = 0;
    if (k >= channels)
    {
        if (out)
            *out = hasSilence ? silence : nullptr;
        return false;
    }
    int32_t* p = nullptr;
    if (h == 0 && half[0])
        p = half[0] + size_t (k) * frames;
    else if (h == 1 && half[1])
        p = half[1] + size_t (k) * frames;
    if (out)
        *out = p;
    return true;
}

int32_t* const* BufferBlock::channelList (int h) const { return h == 0 || h == 1 ? channelPointers[h] : nullptr; }

void BufferBlock::interleave (int h)
{
    if ((h != 0 && h != 1) || !half[h] || !scratch)
        return;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            scratch[size_t (f) * channels + c] = half[h][size_t (c) * frames + f];
}

void BufferBlock::interleaveShifted (int h)
{
    if ((h != 0 && h != 1) || !half[h] || !scratch)
        return;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            scratch[size_t (f) * channels + c] = half[h][size_t (c) * frames + f] >> 8;
}

void BufferBlock::deinterleave (int h)
{
    if ((h != 0 && h != 1) || !half[h] || !scratch)
        return;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            half[h][size_t (c) * frames + f] = scratch[size_t (f) * channels + c];
}

void BufferBlock::deinterleaveShifted (int h)
{
    if ((h != 0 && h != 1) || !half[h] || !scratch)
        return;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            half[h][size_t (c) * frames + f] = int32_t (uint32_t (scratch[size_t (f) * channels + c]) << 8);
}

// ---------------------------------------------------------------------------------------------
// SampleBuffer

bool SampleBuffer::allocate (uint8_t width, uint16_t n)
{
    free();
    bits = width;
    count = n;
    const uint32_t per = width == 16 ? 2 : width == 20 || width == 24 ? 3 : width == 32 ? 4 : 0;
    bytes = uint32_t (n) * per;
    if (width == 0 || n == 0)
        return false;
    data = static_cast<uint8_t*> (std::calloc (size_t (bytes) + 128, 1));
    return data != nullptr;
}

void SampleBuffer::clear()
{
    if (data)
        std::memset (data, 0, size_t (bytes) + 128);
}

void SampleBuffer::free()
{
    std::free (data);
    data = nullptr;
}

void SampleBuffer::mixHalf (const SampleBuffer& other)
{
    if (!data || !other.data || bits != other.bits || count != other.count)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (bits == 16)
        {
            int16_t a, b;
            std::memcpy (&a, data + i * 2, 2);
            std::memcpy (&b, other.data + i * 2, 2);
            const int16_t s = int16_t ((a >> 1) + (b >> 1));
            std::memcpy (data + i * 2, &s, 2);
        }
        else if (bits == 32)
        {
            int32_t a, b;
            std::memcpy (&a, data + i * 4, 4);
            std::memcpy (&b, other.data + i * 4, 4);
            const int32_t s = (a >> 1) + (b >> 1);
            std::memcpy (data + i * 4, &s, 4);
        }
        else if (bits == 24)
        {
            auto get = [] (const uint8_t* p)
            { return int32_t (uint32_t (p[0]) << 24 | uint32_t (p[1]) << 16 | uint32_t (p[2]) << 8) >> 8; };
            const int32_t s = (get (data + i * 3) >> 1) + (get (other.data + i * 3) >> 1);
            data[i * 3] = uint8_t (s >> 16);
            data[i * 3 + 1] = uint8_t (s >> 8);
            data[i * 3 + 2] = uint8_t (s);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Transfer routines

namespace
{
// The streaming-client token of the driver's ring. The ring sits 4 bytes into the driver's block,
// whose layout is fixed, so the token is aligned to 4 only and no 8-byte atomic load can be had for
// it. The driver changes it, rarely, with one 8-byte store (it never crosses a cache line there);
// each half is read atomically, and the low half once more after the high one: when both reads of
// it agree, no store fell between the first read and the high one, so the halves belong together.
uint64_t streamingClientToken (const AudioSM& ring)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (&ring) + offsetof (AudioSM, mStreamingClientToken);
    const auto* halves = reinterpret_cast<const uint32_t*> (bytes); // little-endian: the low half first
    for (;;)
    {
        const uint32_t low = __atomic_load_n (&halves[0], __ATOMIC_ACQUIRE);
        const uint32_t high = __atomic_load_n (&halves[1], __ATOMIC_ACQUIRE);
        if (__atomic_load_n (&halves[0], __ATOMIC_ACQUIRE) == low)
            return uint64_t (high) << 32 | low;
    }
}

// Reads one buffer of the driver's input ring into scratch. A ring whose frames do not fit the
// block, or a ring header that is not a ring, gives silence; the read position advances either way.
// Returns the ring's channel count (0 for silence). side, when given, receives sideBytes a frame of
// the ring's extra area (the instrument's private data), zeros when the ring has none of that size.
uint32_t readInput (QVWinDevice* device, BufferBlock* input, bool exactChannels, uint8_t* side = nullptr, uint32_t sideBytes = 0)
{
    ClientBlock* cb = device->clientBlock();
    QvDriverSMBlock* block = device->driverMemory();
    if (!cb || !block || !input->scratch)
        return 0;
    const uint32_t frames = input->frames;
    uint32_t position = __atomic_load_n (&cb->readPosition, __ATOMIC_ACQUIRE);
    AudioSM::Geometry g;
    const bool usable = device->driverGeometry (g) && (exactChannels ? g.channels == input->channels : g.channels <= input->channels);
    if (side)
        std::memset (side, 0, size_t (frames) * sideBytes);
    if (!usable)
    {
        std::memset (input->scratch, 0, size_t (input->samples) * 4);
        __atomic_store_n (&cb->readPosition, position + frames, __ATOMIC_RELEASE);
        return 0;
    }
    uint8_t* extra = side && sideBytes && g.extraBytes == sideBytes ? side : nullptr;
    AudioSM::readFrames (block->mAudio, g, &position, input->scratch, frames, audioInt32CopySet, extra, nullptr);
    __atomic_store_n (&cb->readPosition, position, __ATOMIC_RELEASE);
    const uint64_t owner = streamingClientToken (block->mAudio);
    if (owner != 0 && owner != device->exclusiveToken())
    {
        std::memset (input->scratch, 0, size_t (g.channels) * frames * 4);
        if (extra)
            std::memset (extra, 0, size_t (frames) * sideBytes);
    }
    return g.channels;
}

void writeOutput (QVWinDevice* device, const int32_t* source, uint32_t frames, const uint8_t* extra, int32_t offset)
{
    ClientBlock* cb = device->clientBlock();
    if (!cb)
        return;
    AudioSM::writeFrames (cb->ring, device->localGeometry(), source, frames, extra, offset);
}

const uint8_t* extraData (BufferBlock* extra, int h, uint32_t frames)
{
    if (!extra || extra->frames < frames)
        return nullptr;
    int32_t* p = nullptr;
    extra->getChannel (h, uint32_t (extra->firstChannel), true, &p);
    return reinterpret_cast<const uint8_t*> (p);
}
} // namespace

void transferInputGeneric (QVWinDevice* device, BufferBlock* input, int h, BufferBlock*, BufferBlock*)
{
    if (!device || !input || !device->driverMemory())
        return;
    readInput (device, input, true);
    input->deinterleave (h);
}

void transferInputLink2 (QVWinDevice* device, BufferBlock* input, int h, BufferBlock* extra, BufferBlock*)
{
    if (!device || !input || !device->driverMemory())
        return;
    // The ring's 4 bytes a frame beside the samples are the instrument's private data: they go to the
    // side block's half, one 32-bit slot a frame.
    int32_t* side = nullptr;
    if (!extra || extra->frames < input->frames || !extra->getChannel (h, uint32_t (extra->firstChannel), true, &side))
        side = nullptr;
    readInput (device, input, true, reinterpret_cast<uint8_t*> (side), side ? 4 : 0);
    input->deinterleave (h);
}

void transferInputLink1 (QVWinDevice* device, BufferBlock* input, int h, BufferBlock*, BufferBlock*)
{
    if (!device || !input || !device->driverMemory())
        return;
    const uint32_t k = readInput (device, input, false);
    uint32_t used = 0;
    const int32_t inputs = device->maxInputs() < 0 ? 0 : device->maxInputs();
    for (int32_t i = 0; i < inputs; ++i)
    {
        int32_t* p = nullptr;
        const bool inside = input->getChannel (h, uint32_t (i), false, &p);
        if (!inside || !p)
            continue; // never write into the silence buffer
        if (i < kChannelFlags && device->inputEnabled()[i] && used < k)
        {
            for (uint32_t f = 0; f < input->frames; ++f)
                p[f] = input->scratch[size_t (f) * k + used];
            ++used;
        }
        else
            std::memset (p, 0, size_t (input->frames) * 4);
    }
}

void transferOutputGeneric (QVWinDevice* device, BufferBlock* output, int h, int32_t offset, BufferBlock*, BufferBlock* mono)
{
    if (!device || !output)
        return;
    if (device->floatFormat())
        output->interleave (h);
    else
        output->interleaveShifted (h);
    if (mono)
        if (int32_t* const* list = mono->channelList (h))
            for (int j = 0; j < 16; ++j)
                if (int32_t* p = list[j])
                    for (uint32_t f = 0; f < mono->frames; ++f)
                        p[f] >>= 8;
    const bool fits = output->scratch && device->localGeometry().channels == output->channels;
    writeOutput (device, fits ? output->scratch : nullptr, output->frames, nullptr, offset);
}

void transferOutputLink2 (QVWinDevice* device, BufferBlock* output, int h, int32_t offset, BufferBlock* extra, BufferBlock*)
{
    if (!device || !output)
        return;
    output->interleaveShifted (h);
    const bool fits = output->scratch && device->localGeometry().channels == output->channels;
    writeOutput (device, fits ? output->scratch : nullptr, output->frames, extraData (extra, h, output->frames), offset);
}

void transferOutputLink1 (QVWinDevice* device, BufferBlock* output, int h, int32_t offset, BufferBlock* extra, BufferBlock*)
{
    if (!device || !output)
        return;
    const uint32_t k = device->localGeometry().channels;
    const bool fits = output->scratch && k <= output->channels;
    if (fits)
    {
        uint32_t column = 0;
        const int32_t outputs = device->maxOutputs() < 0 ? 0 : device->maxOutputs();
        for (int32_t i = 0; i < outputs && i < kChannelFlags && column < k; ++i)
        {
            if (!device->outputEnabled()[i])
                continue;
            int32_t* p = nullptr;
            output->getChannel (h, uint32_t (i), true, &p);
            for (uint32_t f = 0; f < output->frames; ++f)
                output->scratch[size_t (f) * k + column] = p ? p[f] / 256 : 0;
            ++column;
        }
        for (; column < k; ++column)
            for (uint32_t f = 0; f < output->frames; ++f)
                output->scratch[size_t (f) * k + column] = 0;
    }
    writeOutput (device, fits ? output->scratch : nullptr, output->frames, extraData (extra, h, output->frames), offset);
}

} // namespace asio_client
