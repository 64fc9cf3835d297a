/*
 * Forwards the engine's calls to an in-process driver object and answers for it when none could be
 * made: queries and starting fail, while stopping and disposing succeed because there is nothing
 * to undo. createBuffers() sets the frame count on which getSideStreams() bases its byte sizes, so
 * it comes first; disposeBuffers() sets the count back to zero.
 */
#include "driver/AsioStreamingDriver.h"

#include <new>

AsioStreamingDriver::AsioStreamingDriver()
{
    // A failed allocation gives null instead of an exception; the methods below then return their
    // fallbacks.
    driver = new (std::nothrow) asio_driver::QVAsioDriver (nullptr, nullptr);
    // The reference taken here is the one the destructor releases; the object is let go through
    // its count, not with delete.
    if (driver)
        driver->NonDelegatingAddRef();
}

AsioStreamingDriver::~AsioStreamingDriver()
{
    if (driver)
        driver->NonDelegatingRelease();
}

ASIOBool AsioStreamingDriver::init (void* systemHandle) { return driver ? driver->init (systemHandle) : ASIOFalse; }

asio_client::QVDeviceManager* AsioStreamingDriver::getDeviceManager() { return driver ? driver->getDeviceManager() : nullptr; }

ASIOError AsioStreamingDriver::getChannels (int32_t* numInputs, int32_t* numOutputs)
{
    return driver ? driver->getChannels (numInputs, numOutputs) : ASE_NotPresent;
}

ASIOError AsioStreamingDriver::setSampleRate (ASIOSampleRate rate) { return driver ? driver->setSampleRate (rate) : ASE_NotPresent; }

ASIOError AsioStreamingDriver::getBufferSize (int32_t* minSize, int32_t* maxSize, int32_t* preferredSize, int32_t* granularity)
{
    return driver ? driver->getBufferSize (minSize, maxSize, preferredSize, granularity) : ASE_NotPresent;
}

bool AsioStreamingDriver::hasBuffers() { return driver && driver->isPrepared(); }

bool AsioStreamingDriver::isRunning() { return driver && driver->isRunning(); }

ASIOError AsioStreamingDriver::createBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, const Callbacks& callbacks)
{
    if (!driver)
        return ASE_NotPresent;
    // The old buffers, which may still use the table, go before it changes.
    driver->disposeBuffers();
    // Only the plain buffer switch is served: the engine asks for no time information.
    table = { callbacks.context, callbacks.bufferSwitch, callbacks.sampleRateDidChange, callbacks.asioMessage, nullptr };
    const ASIOError e = driver->createBuffersDirect (infos, count, bufferSize, &table);
    // A failed call leaves zero, so no size is computed for buffers that do not exist.
    bufferFrames = e == ASE_OK ? bufferSize : 0;
    return e;
}

bool AsioStreamingDriver::getSideStreams (SideStream incoming[2], SideStream outgoing[2])
{
    asio_driver::SideStream in, out;
    if (!driver || !driver->getSideStreams (&in, &out))
        return false;
    for (int half = 0; half < 2; ++half)
    {
        // The size of a half is frames times bytes per frame: 256 frames of 8 bytes give 2048. A
        // null half gets size 0.
        incoming[half] = { static_cast<uint8_t*> (in.halves[half]), in.halves[half] ? in.bytesPerFrame * uint32_t (bufferFrames) : 0 };
        outgoing[half] = { static_cast<uint8_t*> (out.halves[half]), out.halves[half] ? out.bytesPerFrame * uint32_t (bufferFrames) : 0 };
    }
    return true;
}

bool AsioStreamingDriver::getStreamedChannels (uint8_t inputs[16], uint8_t outputs[16])
{
    return driver && driver->streamedChannels (inputs, outputs);
}

ASIOError AsioStreamingDriver::start() { return driver ? driver->start() : ASE_NotPresent; }

ASIOError AsioStreamingDriver::stop() { return driver ? driver->stop() : ASE_OK; }

ASIOError AsioStreamingDriver::disposeBuffers()
{
    bufferFrames = 0;
    return driver ? driver->disposeBuffers() : ASE_OK;
}

uint64_t AsioStreamingDriver::bufferTimeNs()
{
    ASIOTimeStamp time {};
    // Only the time is asked for, so the position pointer is null; a result of 0 tells the caller
    // that no time is known.
    if (!driver || driver->getSamplePosition (nullptr, &time) != ASE_OK)
        return 0;
    // The cast widens the high word before the shift: hi = 1 and lo = 5 give 4294967301.
    return uint64_t (time.hi) << 32 | time.lo;
}

std::unique_ptr<StreamingDriverIfc> makeDefaultStreamingDriver() { return std::make_unique<AsioStreamingDriver>(); }

bool AsioStreamingDriver::chooseFirstFormat (Format& chosen)
{
    StreamFormat f {};
    if (!driver || !driver->chooseFirstFormat (&f))
        return false;
    // Written only on success; on false the caller's value stays as it was.
    chosen = { f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes, f.uConfiguration };
    return true;
}
