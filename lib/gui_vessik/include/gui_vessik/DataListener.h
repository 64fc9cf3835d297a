#pragma once

#include "machine_data/MachineDataListener.h"

#include <memory>
#include <mutex>

namespace Vessik
{
/** The pages' data listener, which can also drop everything it watches (for a row given other
    identifiers). */
template <typename Obj>
class DataListener : public MachineDataObject::Listener<int, Obj>
{
public:
    using MachineDataObject::Listener<int, Obj>::Listener;

    /** Forgets every watched identifier and its cached value. */
    void clearIds()
    {
        const std::lock_guard<std::mutex> lock (this->listenerMutex);
        this->ids.clear();
        this->cachedValues.clear();
        this->dirty.clear();
    }
};

/** An identifier that is exchanged as a whole: readers see the old or the new one, never a mix. */
class SharedIdentifier
{
public:
    SharedIdentifier() = default;
    explicit SharedIdentifier (const juce::Identifier& id) { set (id); }

    juce::Identifier get() const
    {
        const auto p = std::atomic_load (&current);
        return p != nullptr ? *p : juce::Identifier();
    }
    void set (const juce::Identifier& id) { std::atomic_store (&current, std::make_shared<const juce::Identifier> (id)); }

private:
    std::shared_ptr<const juce::Identifier> current;
};
} // namespace Vessik
