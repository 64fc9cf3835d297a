#pragma once

#include "machine_data/MachineDataObject.h"

#include <atomic>
#include <cstdint>
#include <optional>

class TlAsyncDataWorker;

namespace Faltrum
{
class FaltrumInterface;

/** Registers a row of the parameter table (its range, default, number, object id, flags and names)
    under `id`, with the row index as the parameter number. */
void addTableParameter (MachineDataObject& object, const juce::Identifier& id, int row, bool automatable,
                        std::optional<int32_t> trackIndex = std::nullopt);

} // namespace Faltrum

/** Base of every data object of the FM synthesizer: the interface it reaches the instrument
    through (null: it holds values and sends nothing). */
class FaltrumDataObject : public MachineDataObject
{
public:
    explicit FaltrumDataObject (Faltrum::FaltrumInterface* interface);

    Faltrum::FaltrumInterface* getInterface() const { return interface.load(); }

    /** A value from the instrument: clamped into the range of a ranged parameter (true); a value
        without a range is stored unchanged (false). Nothing goes back to the instrument. */
    bool takeValueFromMachine (const juce::Identifier& id, int32_t value, bool notifyHost);

protected:
    void setInterface (Faltrum::FaltrumInterface* newInterface) { interface.store (newInterface); }
    /** The data worker of the interface; null without one. */
    TlAsyncDataWorker* worker() const;
    /** Queues {index, transmit number of id, value} as a realtime change; false when it cannot. */
    bool queueChange (const juce::Identifier& id, uint8_t dataType, int32_t argument, int index, int32_t value);

private:
    std::atomic<Faltrum::FaltrumInterface*> interface;
};
