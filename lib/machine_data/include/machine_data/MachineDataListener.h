#pragma once

#include "machine_data/MachineDataObject.h"
#include "machine_data/MachineDataUpdateTimer.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <vector>

/** A page's cache of the values it shows. Each poll reports, through onDataChanged, every watched
    value that differs from the one reported last or that is marked dirty. */
template <typename T, typename Obj>
class MachineDataObject::Listener : public MachineDataUpdateTimer::Client
{
    static_assert (std::is_same_v<T, int> || std::is_same_v<T, juce::String>, "int or juce::String values");

public:
    Listener (MachineDataUpdateTimer::Provider* providerToUse, Obj* objectToWatch, std::vector<juce::Identifier> idsToWatch)
        : timer (providerToUse != nullptr ? &providerToUse->getMachineDataUpdateTimer() : nullptr),
          provider (providerToUse),
          dataObject (objectToWatch)
    {
        for (auto& id : idsToWatch)
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
                ids.push_back (id);
        cachedValues.resize (ids.size());
        dirty.assign (ids.size(), true);
        if (timer != nullptr)
            timer->addClient (this);
    }

    ~Listener() override
    {
        if (provider != nullptr)
            provider->getMachineDataUpdateTimer().removeClient (this);
    }

    void addIds (const std::vector<juce::Identifier>& more)
    {
        const std::lock_guard<std::mutex> lock (listenerMutex);
        const auto before = ids.size();
        for (auto& id : more)
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
                ids.push_back (id);
        if (ids.size() != before)
        {
            cachedValues.resize (ids.size());
            dirty.assign (ids.size(), true);
        }
    }

    void update() override
    {
        if (dataObject == nullptr)
            return;
        const std::lock_guard<std::mutex> lock (listenerMutex);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            T value {};
            bool present = false;
            if constexpr (std::is_same_v<T, int>)
                present = dataObject->getValue (ids[i], value);
            else
                present = dataObject->getStringValue (ids[i], value);
            if (!present)
                continue;
            if (dirty[i] || !(value == cachedValues[i]))
            {
                onDataChanged (dataObject, ids[i], value);
                cachedValues[i] = value;
                dirty[i] = false;
            }
        }
    }

    /** Forgets every watched identifier with its cached value and dirty flag. */
    void clearIds()
    {
        const std::lock_guard<std::mutex> lock (listenerMutex);
        ids.clear();
        cachedValues.clear();
        dirty.clear();
    }

    /** The next poll reports every watched value again, changed or not: for a page that showed
        values read on its own, which the cache does not know of. */
    void markAllDirty()
    {
        const std::lock_guard<std::mutex> lock (listenerMutex);
        dirty.assign (ids.size(), true);
    }

    void setValue (const juce::Identifier& id, const T& value)
    {
        if (!id.isNull() && dataObject != nullptr)
            dataObject->setValueFromGui2 (id, value);
    }

    virtual void onDataChanged (Obj*, const juce::Identifier&, T) {}

protected:
    MachineDataUpdateTimer* timer;
    MachineDataUpdateTimer::Provider* provider;
    Obj* dataObject;
    std::vector<juce::Identifier> ids;
    std::vector<T> cachedValues;
    std::vector<bool> dirty;
    std::mutex listenerMutex;
};
