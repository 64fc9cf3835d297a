#pragma once
// What the processor layer drives in an instrument's device model: its data-object threads, the full
// refresh when the instrument connects, the objects the host parameters are bound to, and the
// Zazoz Uzaver state and requests.

#include "machine_data/MachineDataObject.h"
#include "machine_data/TotalRecallState.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** A request of the total-recall manager to the instrument: a code and its value. */
struct TotalRecallRequest
{
    uint8_t code = 0;
    uint32_t value = 0;
};

class DeviceModelIfc
{
public:
    virtual ~DeviceModelIfc() = default;

    /** The instrument's sound tracks. */
    virtual int getNumTracks() const = 0;
    /** The sound object of track 0 to getNumTracks() - 1. */
    virtual MachineDataObject& getTrackSound (int track) = 0;
    /** The effects object, or null for a model without one. */
    virtual MachineDataObject* getEffects() = 0;
    virtual MachineDataObject& getKitObject() = 0;
    virtual MachineDataObject& getSettingsObject() = 0;

    /** The data objects' sending threads, started when the instrument connects and stopped
        (5000 ms each) when it goes. */
    virtual void startDataObjectThreads() = 0;
    virtual void stopDataObjectThreads() = 0;
    /** Reads everything the editor shows, after the instrument connected. */
    virtual void updateAllFromMachineAsync() = 0;

    virtual ::TotalRecallState& getTotalRecallState() = 0;
    virtual bool transmitTotalRecallRequest (const TotalRecallRequest& request) = 0;
    /** Reads the project image; done, when still alive, is signalled once it is stored. */
    virtual void updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done) = 0;
};
