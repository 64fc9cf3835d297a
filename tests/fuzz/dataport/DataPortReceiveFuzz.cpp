// Input: byte 0 picks the cutting of the rest into blocks; the blocks go through the editor's
// receive entry (block assembly, both channel receivers, LZ4) and through the simulated
// instrument's parser. Neither may crash, overrun or allocate beyond the bounds they set.
#include "machine_data/AsyncIoProcessor.h"

#include "sim_dataport/DataPortInstrument.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace
{
/** The processor of every input: its thread must run. It lives for the process; its destructor ends
    the thread at exit, before the framework's statics that thread uses go, as they are made before
    this is complete. */
struct RunningProcessor
{
    RunningProcessor()
    {
        // The framework's registry of its threads, which a new thread would otherwise make itself,
        // perhaps only once this is complete.
        juce::ignoreUnused (juce::Thread::getCurrentThread());
        io.setRetryPause ([] {});
        io.startThread();
        while (!io.isThreadRunning())
            std::this_thread::yield();
    }
    AsyncIoProcessor io { nullptr, nullptr };
};

AsyncIoProcessor& processor()
{
    static RunningProcessor running;
    return running.io;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t step = 1 + data[0] * 7u; // 1 .. 1786 bytes per block
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;

    AsyncIoProcessor& io = processor();
    TlSim::DataPortInstrument instrument;
    size_t sent = 0;
    instrument.setSender ([&] (const std::vector<uint8_t>& b) { sent += b.size(); });

    for (size_t pos = 0; pos < length; pos += step)
    {
        const size_t n = std::min (step, length - pos);
        io.handlePartialAsyncData (bytes + pos, static_cast<int> (n));
        instrument.receive (bytes + pos, n);
    }
    // Whole input as one block too: several packets per block.
    io.getChannel1().getReceiver().handleAsyncPacket (bytes, static_cast<int> (length));
    io.getChannel0().getReceiver().handleAsyncPacket (bytes, static_cast<int> (length));

    AsyncIoProcessor::ReceivedTransaction t;
    while (io.popReceivedTransaction (t))
        if (t.payload.size() > AsyncIoProcessor::kMaxDecompressedLength)
            __builtin_trap();
    return 0;
}
