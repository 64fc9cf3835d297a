// The buffer switch on the device's audio thread: the direct path with its skips, the outputReady
// handshake and the rate-conversion path between a 44,100 or 96,000 Hz host and a 48,000 Hz device.
#include "asio_driver/QVAsioDriver.h"

#include "asio_client/QVWinDevice.h"
#include "zqcore/userruntime.h"

#include <cstdlib>
#include <cstring>

namespace asio_driver
{

using asio_client::QVWinDevice;

namespace
{
// While null, handshakeNow reads Core::nanoTime.
uint64_t (*gHandshakeClock)() = nullptr;
uint64_t handshakeNow() { return gHandshakeClock ? gHandshakeClock() : Core::nanoTime(); }

constexpr uint32_t kChunk = 32;
// The most a converter gives for one 32-sample device chunk (48,000 to 96,000 Hz), with a margin.
constexpr int32_t kChunkRoom = 2 * kChunk + 8;
// Host samples converted per call, so that the converter's output stays inside its output block.
constexpr uint32_t kHostPart = 1024;

void* arsAllocate (uint64_t size) { return std::malloc (size_t (size)); }
void arsFree (void* p) { std::free (p); }

// arsProcess delivers its converted samples here. The converter's user pointer leads to the
// channel's queue; setArsSampleRate sets it and releaseConverters clears it, and without it the
// samples are refused.
int inputSink (asio_common::ArsConverter* converter, const int32_t* samples, uint32_t count)
{
    auto* queue = static_cast<ChannelQueue*> (converter->user);
    if (!queue)
        return asio_common::kArsInvalidArgument;
    if (queue->input.fill() + int64_t (count) > int64_t (AudioLoopBackQ::kSlots))
        return asio_common::kArsInvalidArgument; // never wraps: the caller checked the room
    queue->input.writeSamples (samples, count);
    return asio_common::kArsOk;
}

// The counterpart towards the device: converted host samples wait in the output queue until
// arsBufferSwitch sends them in chunks of 32. doArsBufferSwitch checks the room beforehand.
int outputSink (asio_common::ArsConverter* converter, const int32_t* samples, uint32_t count)
{
    auto* queue = static_cast<ChannelQueue*> (converter->user);
    if (!queue)
        return asio_common::kArsInvalidArgument;
    if (queue->output.fill() + int64_t (count) > int64_t (AudioLoopBackQ::kSlots))
        return asio_common::kArsInvalidArgument;
    queue->output.writeSamples (samples, count);
    return asio_common::kArsOk;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Host call and handshake

void QVAsioDriver::hostCall (RunningState& state)
{
    // Read before the callback, because a host that stops inside it takes the running state away.
    const int32_t index = state.bufferIndex;
    // Only called while running, so the prepared state exists.
    const ASIOCallbacks* callbacks = prepared->callbacks;
    const EngineCallbacks* engineCallbacks = prepared->engineCallbacks;
    // Exactly one branch is taken: a host with time info gets that callback even if a custom
    // callback is set. Within a branch the engine's table goes before the ASIO one.
    if (prepared->hostHasTimeInfo)
    {
        asio_client::ASIOTimeRecord record {};
        timestampFilter.fillAsioTime (&record, &lastReportedRate);
        ASIOTime time;
        static_assert (sizeof time == sizeof record);
        std::memcpy (&time, &record, sizeof time);
        if (engineCallbacks && engineCallbacks->bufferSwitchTimeInfo)
            engineCallbacks->bufferSwitchTimeInfo (engineCallbacks->context, &time, index, ASIOTrue);
        else if (callbacks && callbacks->bufferSwitchTimeInfo)
            callbacks->bufferSwitchTimeInfo (&time, index, ASIOTrue);
    }
    else if (customCallback)
        customCallback (customUserData, index, 1);
    else if (engineCallbacks && engineCallbacks->bufferSwitch)
        engineCallbacks->bufferSwitch (engineCallbacks->context, index, ASIOTrue);
    else if (callbacks && callbacks->bufferSwitch)
        callbacks->bufferSwitch (index, ASIOTrue);
    counters.hostSwitches.fetch_add (1, std::memory_order_relaxed);
}

void QVAsioDriver::setHandshakeClockForTesting (uint64_t (*nanoseconds)()) { gHandshakeClock = nanoseconds; }

void QVAsioDriver::prepareHandshake()
{
    // State 2 is reached by the host's second outputReady call; before that no wait is armed and
    // waitHandshake returns at once.
    if (outputReadyState.state == 2)
    {
        // The event is cleared before waiting is set. The other way round, a quick outputReady
        // could signal in between and the reset would erase its signal, costing the full timeout.
        win32::ResetEvent (outputReadyState.event);
        __atomic_exchange_n (&outputReadyState.waiting, 1, __ATOMIC_SEQ_CST);
    }
}

void QVAsioDriver::waitHandshake()
{
    // A host that called outputReady inside its callback has already set waiting back to 0, so
    // there is nothing to wait for.
    if (__atomic_load_n (&outputReadyState.waiting, __ATOMIC_SEQ_CST) == 1)
    {
        // At most 3 ms in all, however the waits round.
        const uint64_t deadline = handshakeNow() + 3000000;
        bool signalled = false;
        for (;;)
        {
            const uint64_t now = handshakeNow();
            if (now >= deadline)
                break;
            // Rounded up to whole milliseconds: 2,000,001 ns left gives 3, and 1 ns left gives 1
            // rather than a zero wait that would spin. A wait that ends early goes round again
            // until the deadline.
            const win32::DWORD ms = win32::DWORD ((deadline - now + 999999) / 1000000);
            if (win32::WaitForSingleObject (outputReadyState.event, ms) == win32::WAIT_OBJECT_0)
            {
                signalled = true;
                break;
            }
        }
        if (!signalled)
        {
            Core::debugPrint ("QVAsioDriver::doBufferSwitch ... timeout\n");
            counters.outputTimeouts.fetch_add (1, std::memory_order_relaxed);
        }
        // Disarms after a timeout too, so that an outputReady arriving later fails its exchange
        // and leaves the event alone.
        __atomic_exchange_n (&outputReadyState.waiting, 0, __ATOMIC_SEQ_CST);
    }
}

// The host's calls step through the states: the first answers ASE_NotPresent, the second ASE_OK
// and turns the handshake on, and later ones release the audio thread waiting in waitHandshake.
ASIOError QVAsioDriver::outputReady()
{
    switch (outputReadyState.state)
    {
        case 0:
            Core::debugPrint ("QVAsioDriver::outputReady first call - return ASE_NotPresent\n");
            outputReadyState.state = 1;
            return ASE_NotPresent;
        case 1:
            Core::debugPrint ("QVAsioDriver::outputReady second call - ok processing\n");
            outputReadyState.state = 2;
            return ASE_OK;
        default:
        {
            // Only the call that turns waiting from 1 to 0 sets the event, so repeated calls
            // within one switch, or calls outside a switch, do not signal.
            int32_t expected = 1;
            if (__atomic_compare_exchange_n (&outputReadyState.waiting, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
                win32::SetEvent (outputReadyState.event);
            return ASE_OK;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Direct path

void QVAsioDriver::doBufferSwitch (QVWinDevice* device)
{
    // One switch works on a single half: device input goes in, the host is called, its output goes
    // out, and the index flips. The pointer is kept to tell afterwards whether the host stopped
    // meanwhile.
    RunningState* state = liveState();
    if (!state || !device)
        return;
    // Comes before hostCall, which fills the host's time info from this filter.
    timestampFilter.update (int (latency.bufferSize));
    // Armed before the host is called, since outputReady may come from inside the callback.
    prepareHandshake();
    const int32_t index = state->bufferIndex;
    if (auto routine = device->inputRoutine())
        routine (device, &inputs, index, &incomingSide, &extraInputs);
    hostCall (*state);
    waitHandshake();
    // A host that stopped inside its switch took the running state with it.
    if (liveState() != state)
        return;
    // Sent only after waitHandshake, so a host that fills its outputs on another thread has had up
    // to 3 ms to finish this half.
    if (auto routine = device->outputRoutine())
        routine (device, &outputs, index, latency.outputOffset, &outgoingSide, &extraOutputs);
    state->bufferIndex = 1 - index;
}

// Passes one buffer through without calling the host, to catch up on a backlog. Input and output
// routines still run and the half still flips, so both directions and the index stay in step; the
// output is whatever the half already holds. False means not running.
bool QVAsioDriver::skipBuffer (QVWinDevice* device)
{
    RunningState* state = liveState();
    if (!state || !device)
        return false;
    timestampFilter.update (int (latency.bufferSize));
    const int32_t index = state->bufferIndex;
    if (auto routine = device->inputRoutine())
        routine (device, &inputs, index, &incomingSide, &extraInputs);
    if (auto routine = device->outputRoutine())
        routine (device, &outputs, index, latency.outputOffset, &outgoingSide, &extraOutputs);
    state->bufferIndex = 1 - index;
    counters.skippedBuffers.fetch_add (1, std::memory_order_relaxed);
    return true;
}

void QVAsioDriver::serveAvailableFrames (uint32_t available)
{
    QVWinDevice* device = currentDevice();
    const uint32_t size = latency.bufferSize;
    // A zero size would divide by zero below and never end the loop.
    if (!device || size == 0)
        return;
    while (available >= size)
    {
        // Buffers being disposed or stopped: nothing would consume the frames.
        if (!liveState())
            return;
        // More than 64 whole buffers behind, the oldest are skipped. With size 256, 16,640 frames
        // are 65 buffers: one is skipped, 16,384 are left, and the host is called again.
        while (available / size > 64)
        {
            if (!skipBuffer (device))
                return;
            available -= size;
        }
        doBufferSwitch (device);
        if (!liveState())
            return;
        // Asked anew, as frames may have arrived while the host was working. A remainder below one
        // buffer stays for the next call.
        available = device->availableFrames();
    }
}

// ---------------------------------------------------------------------------------------------
// Rate conversion

void QVAsioDriver::releaseConverters()
{
    for (int i = 0; i < kArsChannels; ++i)
    {
        for (asio_common::ArsConverter* c : { &inConverters[i], &outConverters[i] })
        {
            // Converters without a state are passed over, so this also serves after a creation
            // that failed halfway and may be called repeatedly.
            if (c->state)
                asio_common::arsDestroy (c, arsFree);
            c->state = nullptr;
            c->user = nullptr;
        }
        inConverters[i].outRate = 0;
        outConverters[i].inRate = 0;
    }
}

bool QVAsioDriver::setArsSampleRate (int rate)
{
    // The audio thread uses the converters and queues while running, so they may not be replaced
    // then.
    if (isRunning())
    {
        Core::debugPrint ("ERROR QVAsioDriver::setArsSampleRate while running\n");
        return false;
    }
    if (rate == arsRate)
        return true;
    if (rate == 0)
    {
        releaseConverters();
        arsRate = 0;
        return true;
    }
    // Refused before anything is released: an unsupported rate leaves the present conversion in
    // place.
    if ((rate != 44100 && rate != 96000) || !channelQueues)
        return false;
    releaseConverters();
    for (int i = 0; i < kArsChannels; ++i)
    {
        ChannelQueue& q = channelQueues[i];
        q.owner = this;
        q.index = i;
        // Samples left over from an earlier rate must not reach the new stream.
        q.input.reset();
        q.output.reset();
        inConverters[i].size = sizeof (asio_common::ArsConverter);
        inConverters[i].inRate = 48000;
        inConverters[i].outRate = rate;
        inConverters[i].user = &q;
        outConverters[i].size = sizeof (asio_common::ArsConverter);
        outConverters[i].inRate = rate;
        outConverters[i].outRate = 48000;
        outConverters[i].user = &q;
        // One failure releases the converters of all channels. The former ones are gone by then,
        // so the driver is left without rate conversion, not with the old rate.
        if (asio_common::arsCreate (&inConverters[i], arsAllocate) != asio_common::kArsOk ||
            asio_common::arsCreate (&outConverters[i], arsAllocate) != asio_common::kArsOk)
        {
            releaseConverters();
            arsRate = 0;
            return false;
        }
    }
    arsRate = rate;
    return true;
}

bool QVAsioDriver::arsBufferSwitch (QVWinDevice* device)
{
    // False only when conversion is off; every other exit returns true, even when there was
    // nothing to serve.
    if (arsRate == 0)
        return false;
    if (!device || !channelQueues)
        return true;
    const uint32_t b = latency.bufferSize;
    // Only the stream's channels are converted; channel 0 also when a direction has none, as it
    // paces the host's buffers. New counts start every queue afresh, so that all stay aligned.
    auto inUse = [] (uint32_t channels) { return channels == 0 ? 1 : channels > uint32_t (kArsChannels) ? kArsChannels : int (channels); };
    // A count of 0 becomes 1, and 40 would become 16.
    const int nIn = inUse (inputs.channels), nOut = inUse (outputs.channels);
    if (nIn != arsInputsInUse || nOut != arsOutputsInUse)
    {
        for (int i = 0; i < kArsChannels; ++i)
        {
            channelQueues[i].input.reset();
            channelQueues[i].output.reset();
        }
        arsInputsInUse = nIn;
        arsOutputsInUse = nOut;
    }
    // Input stage: device chunks of 32 frames through the input converters.
    while (device->availableFrames() >= kChunk)
    {
        // Without a routine nothing would take the frames, and the loop would not end.
        if (auto routine = device->inputRoutine())
            routine (device, &inputChunks, 0, &incomingSide, nullptr);
        else
            break;
        counters.deviceChunksIn.fetch_add (1, std::memory_order_relaxed);
        // Room is checked for every channel before any is converted, so a chunk is dropped for all
        // or none and the queues stay aligned. The chunk has been read from the device by then, so
        // the device keeps draining.
        bool room = true;
        for (int i = 0; i < nIn; ++i)
            if (channelQueues[i].input.fill() + kChunkRoom > int32_t (AudioLoopBackQ::kSlots))
                room = false;
        if (!room)
        {
            counters.droppedInputChunks.fetch_add (1, std::memory_order_relaxed);
            continue;
        }
        for (int i = 0; i < nIn; ++i)
        {
            int32_t* chunk = nullptr;
            if (!inputChunks.getChannel (0, uint32_t (i), true, &chunk) || !chunk || !inConverters[i].state)
                continue;
            asio_common::arsProcess (&inConverters[i], chunk, kChunk, inputSink);
        }
    }
    // Input is still taken with no buffer size set, but the loop below would never end, as m would
    // not shrink.
    if (b == 0)
        return true;
    auto smallestFill = [this, nIn, nOut] (bool input)
    {
        // The emptiest queue sets the pace: a buffer or chunk is due only when every channel in
        // use can fill it.
        int32_t m = int32_t (AudioLoopBackQ::kSlots);
        for (int i = 0; i < (input ? nIn : nOut); ++i)
        {
            const int32_t f = input ? channelQueues[i].input.fill() : channelQueues[i].output.fill();
            m = f < m ? f : m;
        }
        return m < 0 ? 0 : m;
    };
    // Counted once and lowered by b per switch: with 600 samples and b = 256 the host is called
    // twice and 88 samples stay queued.
    int32_t m = smallestFill (true);
    while (m >= int32_t (b))
    {
        RunningState* state = liveState();
        if (!state)
            return true;
        for (int i = 0; i < nIn; ++i)
        {
            int32_t* half = nullptr;
            // A false result means the channel lies outside the block. The pointer may then be the
            // block's silence, which must not be written, so null is passed.
            const bool inside = inputs.getChannel (state->bufferIndex, uint32_t (i), false, &half);
            channelQueues[i].input.readSamples (inside ? half : nullptr, b);
        }
        doArsBufferSwitch (device);
        if (!liveState())
            return true;
        int32_t k = smallestFill (false);
        const uint32_t frames = outputs.frames, samples = outputs.samples;
        // Four bytes per sample: two channels need 2 x 32 x 4 = 256 bytes for a chunk.
        if (outputs.capacity >= outputs.channels * kChunk * 4)
        {
            // The host's output block doubles as the device chunk, shrunk to 32 frames. Its
            // samples for this switch have already gone through the converters, so half 0 may be
            // overwritten.
            outputs.frames = kChunk;
            outputs.samples = outputs.channels * kChunk;
            while (k >= int32_t (kChunk))
            {
                for (int i = 0; i < nOut; ++i)
                {
                    int32_t* half = nullptr;
                    const bool inside = outputs.getChannel (0, uint32_t (i), false, &half);
                    channelQueues[i].output.readSamples (inside ? half : nullptr, kChunk);
                }
                if (auto routine = device->outputRoutine())
                    routine (device, &outputs, 0, latency.outputOffset, &outgoingSide, nullptr);
                counters.deviceChunksOut.fetch_add (1, std::memory_order_relaxed);
                // 256 host samples at 44100 Hz give about 278 for the device: eight chunks go out
                // and about 22 samples wait for the next switch.
                k -= int32_t (kChunk);
            }
            // The full size must be back before the next doArsBufferSwitch reads the host's halves
            // through this block.
            outputs.frames = frames;
            outputs.samples = samples;
        }
        m -= int32_t (b);
    }
    return true;
}

void QVAsioDriver::doArsBufferSwitch (QVWinDevice* device)
{
    // Like doBufferSwitch, but without the device routines: arsBufferSwitch has filled the input
    // half already, and the output goes through the converters into the queues.
    RunningState* state = liveState();
    if (!state || !device || !channelQueues)
        return;
    const uint32_t b = latency.bufferSize;
    timestampFilter.update (int (b));
    prepareHandshake();
    const int32_t index = state->bufferIndex;
    hostCall (*state);
    waitHandshake();
    if (liveState() != state)
        return;
    // The most the output converters give for b host samples, with a margin.
    const int64_t need = int64_t (b) * 48000 / (arsRate ? arsRate : 48000) + 16;
    // For b = 256, need is 278 + 16 = 294 at 44100 Hz and 128 + 16 = 144 at 96000 Hz. If one queue
    // lacks the room, the buffer is dropped for all channels, which keeps them aligned.
    bool room = true;
    for (int i = 0; i < arsOutputsInUse; ++i)
        if (channelQueues[i].output.fill() + need > int64_t (AudioLoopBackQ::kSlots))
            room = false;
    if (!room)
        counters.droppedHostBuffers.fetch_add (1, std::memory_order_relaxed);
    else
        for (int i = 0; i < arsOutputsInUse; ++i)
        {
            // A direction without channels reads the block's silence on channel 0, which paces it.
            int32_t* half = nullptr;
            outputs.getChannel (index, uint32_t (i), false, &half);
            if (!half || !outConverters[i].state)
                continue;
            // A buffer of 2500 samples is converted in parts of 1024, 1024 and 452.
            for (uint32_t done = 0; done < b; done += kHostPart)
                asio_common::arsProcess (&outConverters[i], half + done, b - done < kHostPart ? b - done : kHostPart, outputSink);
        }
    // Flips after a dropped buffer too, since the host has already moved on to the other half.
    state->bufferIndex = 1 - index;
}

} // namespace asio_driver
