#pragma once

class TlAsyncDataWorker;

namespace Vessik
{

/** The synthesizers' device interface, as far as the data objects need it: the data worker of the
    instrument's data port, through which they queue controller values and send their records. */
class VessikInterface
{
public:
    explicit VessikInterface (TlAsyncDataWorker* worker) : worker (worker) {}
    virtual ~VessikInterface() = default;

    TlAsyncDataWorker* getWorker() const { return worker; }

private:
    TlAsyncDataWorker* const worker;

    VessikInterface (const VessikInterface&) = delete;
    VessikInterface& operator= (const VessikInterface&) = delete;
};

} // namespace Vessik
