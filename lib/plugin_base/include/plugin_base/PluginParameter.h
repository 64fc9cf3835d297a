#pragma once
// Host parameters bound to one parameter of an instrument data object: the host's 0-to-1 values on
// one side, the data object's integer range on the other, and instrument changes turned into host
// change gestures that end 100 ms after the last change.

#include "machine_data/MachineDataObject.h"
#include "machine_data/MachineParameterIfc.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginParameter : public juce::AudioProcessorParameterWithID, public juce::Timer, public MachineParameterIfc
{
public:
    enum Kind
    {
        kitOrSettings = 1,
        sound = 2,
        effects = 3,
        cv = 4
    };

    PluginParameter (const juce::String& parameterId, const juce::String& name, int kind, int parameterNumber, int trackIndex);
    ~PluginParameter() override;

    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String&) const override { return 0.0f; }
    bool isAutomatable() const override { return true; }

    virtual int getRawValue() const = 0;
    virtual int getParameterNumber() const { return parameterNumber; }
    virtual int getTrackIndex() const { return trackIndex; }
    virtual int getKind() const { return kind; }

    /** Any thread: the instrument changed the bound value; applied on the message thread. */
    void setValueFromMachine (float normalisedValue) override;
    /** Message thread: begins a gesture unless one runs, sets and announces the value, (re)starts the
        gesture's end timer. */
    void applyValueFromMachine (float normalisedValue);

    bool isGestureActive() const noexcept { return gestureActive; }
    void timerCallback() override;

    const int gestureTimeoutMs = 100;

private:
    const int kind;
    const int parameterNumber;
    const int trackIndex;
    bool gestureActive = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginParameter)
};

class MachineParameter : public PluginParameter
{
public:
    /** transmitNumber: the number that names the parameter in the instrument's controller messages
        (the host parameter ID is "<transmitNumber>@<track>"); -1 uses parameterNumber. */
    MachineParameter (MachineDataObject* dataObject, const juce::Identifier& id, int parameterNumber, int track, int kind,
                      const juce::String& prefix, int transmitNumber = -1);

    /** "<transmit>@<track>", the track being the identifier's own track index when it has one. */
    static juce::String makeHostParameterId (const MachineDataObject* dataObject, const juce::Identifier& id, int transmitNumber,
                                             int track);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override { return getValue(); }
    juce::String getName (int maximumStringLength) const override;
    int getRawValue() const override;

    MachineDataObject* getDataObject() const noexcept { return dataObject; }
    const juce::Identifier& getId() const noexcept { return id; }

private:
    MachineDataObject* const dataObject;
    const juce::Identifier id;
};

class MachineSoundParameter : public MachineParameter
{
public:
    using MachineParameter::MachineParameter;
};

class MachineFxParameter : public MachineParameter
{
public:
    using MachineParameter::MachineParameter;
};

class MachineKitParameter : public MachineParameter
{
public:
    using MachineParameter::MachineParameter;
};

class MachineSettingsParameter : public MachineParameter
{
public:
    using MachineParameter::MachineParameter;
};

/** A parameter of the synthesizers' CV outputs. */
class MachineCvParameter : public MachineParameter
{
public:
    using MachineParameter::MachineParameter;
    ~MachineCvParameter() override;
};
