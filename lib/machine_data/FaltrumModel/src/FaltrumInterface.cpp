#include "faltrum_model/FaltrumInterface.h"

#include "machine_data/AsyncDataWorker.h"

namespace Faltrum
{

FaltrumInterface::FaltrumInterface (TlAsyncDataWorker* w) : worker (w) {}

FaltrumInterface::~FaltrumInterface() = default;

AsyncIoProcessor* FaltrumInterface::getIoProcessor() const { return worker != nullptr ? &worker->getIoProcessor() : nullptr; }

} // namespace Faltrum
