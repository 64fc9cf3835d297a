/*
 * Connects host automation parameters to values held by the machine's data objects. Changes from
 * the machine go to the host inside a gesture that stays open until no new value has come for the
 * timeout, so a run of changes forms one gesture. Gesture state is touched on the message thread,
 * and values from other threads are posted there.
 */
#include "plugin_base/PluginParameter.h"

PluginParameter::PluginParameter (const juce::String& parameterId, const juce::String& name, int kindToUse, int number, int track)
    : juce::AudioProcessorParameterWithID (parameterId, name), kind (kindToUse), parameterNumber (number), trackIndex (track)
{
    // Creates the weak-reference master here, so that other threads only ever copy it.
    juce::WeakReference<PluginParameter> self (this);
    juce::ignoreUnused (self);
}

PluginParameter::~PluginParameter()
{
    // An open gesture is closed here because the stopped timer no longer will, and a host expects
    // every begin to have an end.
    stopTimer();
    if (gestureActive)
    {
        gestureActive = false;
        endChangeGesture();
    }
    masterReference.clear();
}

void PluginParameter::setValueFromMachine (float normalisedValue)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        applyValueFromMachine (normalisedValue);
        return;
    }
    juce::WeakReference<PluginParameter> self (this);
    juce::MessageManager::callAsync (
        [self, normalisedValue]
        {
            // The parameter may be deleted before the message runs; the weak reference is then
            // null and the value is dropped.
            if (auto* p = self.get())
                p->applyValueFromMachine (normalisedValue);
        });
}

void PluginParameter::applyValueFromMachine (float normalisedValue)
{
    if (!gestureActive)
    {
        beginChangeGesture();
        gestureActive = true;
    }
    // This also calls setValue, so in a MachineParameter the machine's value passes through
    // setValueFromHost as well.
    setValueNotifyingHost (normalisedValue);
    // A running timer keeps its old countdown through startTimer alone: restart it from the full time.
    stopTimer();
    startTimer (gestureTimeoutMs);
}

void PluginParameter::timerCallback()
{
    stopTimer();
    if (gestureActive)
    {
        // The flag drops before the host is told, so a value applied from within that call opens a
        // new gesture.
        gestureActive = false;
        endChangeGesture();
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
juce::String makeName (const MachineDataObject* object, const juce::Identifier& id, const juce::String& prefix)
{
    if (object == nullptr)
        return {};
    return prefix + object->getDisplayName (id);
}
} // namespace

juce::String MachineParameter::makeHostParameterId (const MachineDataObject* object, const juce::Identifier& id, int transmitNumber,
                                                    int track)
{
    // The object's own track replaces the given one when it has one: number 12 with track 3 and
    // own track 5 gives "12@5". Saved automation depends on this format staying stable.
    int ownTrack = -1;
    if (object != nullptr && object->getParameterIndex (id, ownTrack) && ownTrack >= 0)
        track = ownTrack;
    return juce::String (transmitNumber) + "@" + juce::String (track);
}

MachineParameter::MachineParameter (MachineDataObject* object, const juce::Identifier& identifier, int parameterNumber, int track, int kind,
                                    const juce::String& prefix, int transmitNumber)
    : PluginParameter (makeHostParameterId (object, identifier, transmitNumber >= 0 ? transmitNumber : parameterNumber, track),
                       makeName (object, identifier, prefix), kind, parameterNumber, track),
      dataObject (object),
      id (identifier)
{
}

float MachineParameter::getValue() const
{
    float value = 0.0f;
    // A missing object, a null id or a failed lookup reads as 0.
    if (dataObject == nullptr || id.isNull() || !dataObject->getNormalisedValue (id, value))
        return 0.0f;
    return value;
}

void MachineParameter::setValue (float newValue)
{
    if (dataObject != nullptr && !id.isNull())
        dataObject->setValueFromHost (id, newValue);
}

// The length limit passed by the host is ignored.
juce::String MachineParameter::getName (int) const { return name; }

int MachineParameter::getRawValue() const
{
    int value = 0;
    if (dataObject == nullptr || id.isNull() || !dataObject->getValue (id, value))
        return 0;
    return value;
}

MachineCvParameter::~MachineCvParameter() = default;
