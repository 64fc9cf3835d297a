#pragma once

#include <cstdint>

class TlAsyncDataWorker;
class AsyncIoProcessor;

namespace Faltrum
{

/** The FM synthesizer's device interface: the road of its data objects to the instrument, through
    the data worker's IO processor (its realtime queue, its transmitter and the transaction
    sequence counter). Without a worker nothing reaches an instrument. */
class FaltrumInterface
{
public:
    explicit FaltrumInterface (TlAsyncDataWorker* worker);
    virtual ~FaltrumInterface();

    TlAsyncDataWorker* getWorker() const { return worker; }
    /** The worker's IO processor; null without a worker. */
    AsyncIoProcessor* getIoProcessor() const;

private:
    TlAsyncDataWorker* const worker;
};

} // namespace Faltrum
