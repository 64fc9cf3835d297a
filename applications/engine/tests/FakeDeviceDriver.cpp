#include "FakeDeviceDriver.h"

#include "sim_usb/Instrument.h"

#include <chrono>
#include <cstring>

namespace enginetest
{
namespace
{
constexpr int32_t kPulse = (int32_t) (0.985 * 2147483648.0);
}

FakeDeviceDriver::FakeDeviceDriver()
{
    korrim.setSender (
        [this] (const std::vector<uint8_t>& block)
        {
            fromInstrument (block);
            ++instrumentBlocks;
        });
    completionThread = std::thread ([this] { completionLoop(); });
}

FakeDeviceDriver::~FakeDeviceDriver()
{
    stopAudioThread();
    {
        std::lock_guard<std::mutex> l (portLock);
        stopCompletion = true;
    }
    portChanged.notify_all();
    completionThread.join();
    korrim.setSender ({});
}

void FakeDeviceDriver::deinit()
{
    ++deinits;
    stopAudioThread();
    std::lock_guard<std::mutex> l (portLock);
    portOpen = false;
    reads.clear();
    writesToComplete.clear();
}

DeviceDriverIfc::DeviceHandle FakeDeviceDriver::addDevice (uint64_t uid, uint16_t productId)
{
    Device d;
    d.handleId = nextHandle++;
    d.info.uid = uid;
    d.info.productId = productId;
    devices.push_back (d);
    return handle (d.handleId);
}

void FakeDeviceDriver::detach (uint64_t uid)
{
    auto* h = handleOf (uid);
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if (it->info.uid == uid)
        {
            devices.erase (it);
            break;
        }
    client->onDeviceDetached (h);
}

DeviceDriverIfc::DeviceHandle FakeDeviceDriver::handleOf (uint64_t uid) const
{
    for (const auto& d : devices)
        if (d.info.uid == uid)
            return handle (d.handleId);
    return nullptr;
}

void FakeDeviceDriver::sendUsbMessage (uint32_t code, DeviceHandle device)
{
    client->onUsbMessage (device != nullptr ? device : openHandle, code);
}

bool FakeDeviceDriver::getDeviceInfo (uint32_t index, DeviceInfo& info)
{
    if (index >= devices.size())
        return false;
    info = devices[index].info;
    return true;
}

bool FakeDeviceDriver::openDevice (DeviceHandle device)
{
    for (const auto& d : devices)
        if (handle (d.handleId) == device)
        {
            openHandle = device;
            isOpen = true;
            return true;
        }
    return false;
}

void FakeDeviceDriver::closeDevice()
{
    stopAudioThread();
    isOpen = false;
    openForStream = false;
}

bool FakeDeviceDriver::getDeviceOsVersion (int& number, std::string& text)
{
    if (!osVersionOk)
        return false;
    number = 140;
    text = "1.40";
    return true;
}

//==============================================================================
bool FakeDeviceDriver::startStreaming (uint32_t requested)
{
    ++startCalls;
    requestedSizes.push_back (requested);
    if (!startStreamingResult || !isOpen)
        return false;
    stopAudioThread();
    granted = requested;
    const uint32_t frames = forcedFrames > 0 ? (uint32_t) forcedFrames : granted;
    inBuffers.assign ((size_t) numInputs, std::vector<int32_t> (frames));
    outBuffers.assign ((size_t) numOutputs, std::vector<int32_t> (frames));
    inSide.assign (inBlockLength, 0);
    outSide.assign (outBlockLength, 0);
    {
        std::lock_guard<std::mutex> l (recordLock);
        recorded.assign ((size_t) numOutputs, {});
        for (auto& r : recorded)
            r.reserve (1 << 20);
    }
    streaming = true;
    if (realTime)
    {
        audioRun = true;
        audioThread = std::thread (
            [this, frames]
            {
                const auto period = std::chrono::nanoseconds ((int64_t) frames * 1000000000 / 48000);
                auto next = std::chrono::steady_clock::now();
                while (audioRun)
                {
                    next += period;
                    runBufferSwitch();
                    std::this_thread::sleep_until (next);
                }
            });
    }
    return true;
}

void FakeDeviceDriver::stopAudioThread()
{
    audioRun = false;
    if (audioThread.joinable() && audioThread.get_id() != std::this_thread::get_id())
        audioThread.join();
}

void FakeDeviceDriver::stopStreaming()
{
    ++stopCalls;
    stopAudioThread();
    streaming = false;
}

bool FakeDeviceDriver::step (int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        if (!streaming)
            return false;
        runBufferSwitch();
    }
    return true;
}

void FakeDeviceDriver::runBufferSwitch()
{
    std::lock_guard<std::mutex> l (audioLock);
    if (client == nullptr || inBuffers.size() != (size_t) numInputs)
        return;
    const uint32_t frames = inBuffers.empty() ? (outBuffers.empty() ? 0 : (uint32_t) outBuffers[0].size()) : (uint32_t) inBuffers[0].size();
    for (int ch = 0; ch < numInputs; ++ch)
        for (uint32_t i = 0; i < frames; ++i)
        {
            const uint64_t f = frameCounter + i;
            bool pulse = false;
            for (auto p : pulseFrames)
                pulse = pulse || p == f;
            inBuffers[(size_t) ch][i] = pulse ? kPulse : TlSim::Usb::testSample (ch, f, 32);
        }
    for (size_t k = 0; k < inSide.size(); ++k)
        inSide[k] = (uint8_t) (frameCounter + k);
    void* ins[64] = {};
    void* outs[64] = {};
    for (int ch = 0; ch < numInputs && ch < 64; ++ch)
        ins[ch] = inBuffers[(size_t) ch].data();
    for (int ch = 0; ch < numOutputs && ch < 64; ++ch)
    {
        outs[ch] = outBuffers[(size_t) ch].data();
        std::fill (outBuffers[(size_t) ch].begin(), outBuffers[(size_t) ch].end(), 0x5a5a5a5a);
    }
    std::fill (outSide.begin(), outSide.end(), 0x5a);
    DataBlock in { inSide.data(), (uint32_t) inSide.size() };
    DataBlock out { outSide.data(), (uint32_t) outSide.size() };

    if (aroundBufferSwitch)
        aroundBufferSwitch (true);
    client->onIoBufferSwitch (frames, (uint32_t) numInputs, ins, (uint32_t) numOutputs, outs, frameCounter, &in, &out);
    if (aroundBufferSwitch)
        aroundBufferSwitch (false);

    if (out.length >= 2 && outSide[0] == 0xEC && outSide[1] == 0x40)
    {
        ++markers;
        int d = loopBackFrames;
        if (loopBack == LoopBack::jitter)
            d += (random() & 1) != 0 ? 1 : -1;
        if (loopBack != LoopBack::none)
            pulseFrames.push_back (frameCounter + (uint64_t) d);
    }
    {
        std::lock_guard<std::mutex> r (recordLock);
        for (int ch = 0; ch < numOutputs && (size_t) ch < recorded.size(); ++ch)
            recorded[(size_t) ch].insert (recorded[(size_t) ch].end(), outBuffers[(size_t) ch].begin(), outBuffers[(size_t) ch].end());
        lastOut = outSide;
    }
    frameCounter += frames;
    while (!pulseFrames.empty() && pulseFrames.front() < frameCounter)
        pulseFrames.erase (pulseFrames.begin());
}

std::vector<std::vector<int32_t>> FakeDeviceDriver::recordedOutputs() const
{
    std::lock_guard<std::mutex> l (recordLock);
    return recorded;
}

std::vector<uint8_t> FakeDeviceDriver::lastOutgoingBlock() const
{
    std::lock_guard<std::mutex> l (recordLock);
    return lastOut;
}

//==============================================================================
DeviceDriverResult FakeDeviceDriver::asyncOpen()
{
    ++asyncOpens;
    if (asyncOpenResult != DeviceDriverResult::Success)
        return asyncOpenResult;
    std::lock_guard<std::mutex> l (portLock);
    portOpen = true;
    return DeviceDriverResult::Success;
}

DeviceDriverResult FakeDeviceDriver::asyncClose()
{
    ++asyncCloses;
    std::lock_guard<std::mutex> l (portLock);
    portOpen = false;
    // Like the driver: what was queued at a closed port never completes.
    reads.clear();
    writesToComplete.clear();
    return DeviceDriverResult::Success;
}

DeviceDriverResult FakeDeviceDriver::asyncWrite (const void* data, uint32_t length, uint64_t)
{
    ++asyncWriteCalls;
    {
        std::lock_guard<std::mutex> l (portLock);
        if (!portOpen)
            return DeviceDriverResult::InvalidDeviceState;
        if (!writeFaults.empty())
        {
            const auto r = writeFaults.front();
            writeFaults.pop_front();
            return r;
        }
        written.emplace_back (static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + length);
        writesToComplete.push_back (length);
    }
    portChanged.notify_all();
    if (length > 0)
        korrim.receive (static_cast<const uint8_t*> (data), length);
    return DeviceDriverResult::Pending;
}

DeviceDriverResult FakeDeviceDriver::asyncRead (void* buffer, uint32_t length, void* context)
{
    {
        std::lock_guard<std::mutex> l (portLock);
        if (!portOpen)
            return DeviceDriverResult::InvalidDeviceState;
        reads.push_back ({ static_cast<uint8_t*> (buffer), length, context });
    }
    portChanged.notify_all();
    return DeviceDriverResult::Pending;
}

void FakeDeviceDriver::fromInstrument (const std::vector<uint8_t>& block)
{
    {
        std::lock_guard<std::mutex> l (portLock);
        toDeliver.push_back (block);
    }
    portChanged.notify_all();
}

bool FakeDeviceDriver::deliver (const std::vector<uint8_t>& bytes, int)
{
    fromInstrument (bytes);
    return true;
}

std::vector<uint32_t> FakeDeviceDriver::writeLengths() const
{
    std::lock_guard<std::mutex> l (portLock);
    std::vector<uint32_t> out;
    for (const auto& w : written)
        out.push_back ((uint32_t) w.size());
    return out;
}

std::vector<std::vector<uint8_t>> FakeDeviceDriver::writes() const
{
    std::lock_guard<std::mutex> l (portLock);
    return written;
}

int FakeDeviceDriver::pendingReads() const
{
    std::lock_guard<std::mutex> l (portLock);
    return (int) reads.size();
}

void FakeDeviceDriver::failNextWrites (DeviceDriverResult result, int count)
{
    std::lock_guard<std::mutex> l (portLock);
    for (int i = 0; i < count; ++i)
        writeFaults.push_back (result);
}

void FakeDeviceDriver::setCompleteWrites (bool on)
{
    {
        std::lock_guard<std::mutex> l (portLock);
        completeWrites = on;
    }
    portChanged.notify_all();
}

void FakeDeviceDriver::setDeliverReads (bool on)
{
    {
        std::lock_guard<std::mutex> l (portLock);
        deliverReads = on;
    }
    portChanged.notify_all();
}

void FakeDeviceDriver::completionLoop()
{
    std::unique_lock<std::mutex> l (portLock);
    for (;;)
    {
        portChanged.wait (l,
                          [this] {
                              return stopCompletion || (completeWrites && !writesToComplete.empty()) ||
                                     (deliverReads && !reads.empty() && !toDeliver.empty());
                          });
        if (stopCompletion)
            return;
        if (completeWrites && !writesToComplete.empty())
        {
            const uint32_t length = writesToComplete.front();
            writesToComplete.pop_front();
            auto* c = client;
            l.unlock();
            if (c != nullptr)
                c->onAsyncWriteCompletion (0, DeviceDriverResult::Success, length);
            l.lock();
            continue;
        }
        if (deliverReads && !reads.empty() && !toDeliver.empty())
        {
            Read r = reads.front();
            reads.pop_front();
            auto& bytes = toDeliver.front();
            const uint32_t n = std::min<uint32_t> (r.length, (uint32_t) bytes.size());
            std::memcpy (r.buffer, bytes.data(), n);
            if (n == bytes.size())
                toDeliver.pop_front();
            else
                bytes.erase (bytes.begin(), bytes.begin() + n);
            auto* c = client;
            l.unlock();
            if (c != nullptr)
                c->onAsyncReadCompletion (r.context, DeviceDriverResult::Success, n);
            l.lock();
        }
    }
}
} // namespace enginetest
