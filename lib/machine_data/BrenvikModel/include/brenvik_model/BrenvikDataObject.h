#pragma once

#include "brenvik_model/BrenvikOwner.h"

#include "machine_data/MachineDataObject.h"

#include <juce_core/juce_core.h>

namespace Brenvik
{

/** One row of the parameter table in the form registration takes. */
MachineDataObject::DescriptorRow descriptorRow (int row);

/** "1:Kick" .. "8:Cymbal", "Midi A" .. "Midi H", "FX" for tracks 0 to 16; empty otherwise. */
juce::String getTrackName (int track);

/** The pattern mute of track 0..7, the mute of track 0..15, the solo of track 0..7; empty beyond. */
const juce::Identifier& getPatternTrackMuteId (int track);
const juce::Identifier& getTrackMuteId (int track);
const juce::Identifier& getTrackSoloId (int track);

/** Base of the sampler's data objects: the owner through which they reach the instrument. */
class BrenvikDataObject : public MachineDataObject
{
public:
    explicit BrenvikDataObject (BrenvikOwner* owner) : owner (owner) {}

    void setOwner (BrenvikOwner* newOwner) { owner = newOwner; }
    BrenvikOwner* getOwner() const { return owner; }

protected:
    bool resendToMachine (const juce::Identifier&) override { return false; }

    /** The identifier's object id and track index (0 without one), read under the object's mutex;
        false for an empty or unregistered identifier. */
    bool lookUpForSending (const juce::Identifier& id, int& objectId, int& track) const;
    /** The identifier registered with exactly this parameter number, or the empty one. */
    juce::Identifier idWithParameterNumber (int number) const;
    /** True when the identifier is a device parameter (registered from a table row). */
    bool isDeviceParameter (const juce::Identifier& id) const;

    BrenvikOwner* owner;
};

} // namespace Brenvik
