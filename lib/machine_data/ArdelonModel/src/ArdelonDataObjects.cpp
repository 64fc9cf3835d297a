/*
 * Registers the preset's and the settings' parameters from their table rows and carries values
 * between these objects and the instrument. Registration ties an identifier to its row's number;
 * rowOf follows that link back to find the storage slot and the transmit number. Records from the
 * instrument enter through applyPreset and applySettings, which set the registered values one by
 * one. Outgoing values leave through queueItem, while the preset name goes out as a record of its
 * own. The preset also keeps an image of the last applied record, which later value and name
 * changes patch under imageLock.
 */
#include "ardelon_model/ArdelonDataObjects.h"

#include "ardelon_model/ArdelonInterface.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include "machine_data/DeviceString.h"
#include "machine_data/RecordHelpers.h"
#include "ardelon_model/ArdelonDataTypes.h"
#include "machine_data/TlAsyncDataHeader.h"

#include <algorithm>
#include <cstring>

namespace Ardelon
{

// The row's own id is stored as the parameter number. rowOf later hands that number back to
// getParameter, so the two must stay in step for sending and for the image to reach the right row.
void ArdelonDataObject::addTableParameter (const juce::Identifier& id, int logicalId, bool automatable)
{
    const auto& row = getParameter (logicalId);
    const auto r = row.getRange();
    DescriptorRow d;
    d.slot = row.getStorageIndex();
    d.minimum = r.min;
    d.maximum = r.max;
    d.defaultValue = r.defaultValue;
    d.transmitNumber = row.getTlId();
    d.name = row.getLongName(); // no group prefix: the section is the secondary text
    addParameter (id, d, row.getId(), automatable, std::nullopt, 0);
    const std::uint8_t flags[3] = { static_cast<std::uint8_t> (row.isLfoDestination()), static_cast<std::uint8_t> (row.isEnvDestination()),
                                    static_cast<std::uint8_t> (row.isControlInDestination()) };
    setExtraInfo (id, flags, juce::String (row.getSectionName()));
    // A high-resolution row moves in steps of 1, whatever step its range states.
    setValueSteps (id, row.getKind() == kindBipolar ? 16384 : 0, row.isHighResolution() ? 1 : r.step);
}

// Gives nullptr for a null identifier and for one registered without a number, such as the preset
// name, so callers check the result before they use the row.
const Parameter* ArdelonDataObject::rowOf (const juce::Identifier& id) const
{
    int logicalId = 0;
    if (id.isNull() || !getParameterNumber (id, logicalId))
        return nullptr;
    return &getParameter (logicalId);
}

bool ArdelonDataObject::queueItem (std::uint8_t dataType, const juce::Identifier& id, std::int32_t value)
{
    const auto* row = rowOf (id);
    if (row == nullptr || owner == nullptr)
        return false;
    // The object id goes out twice: in the upper 16 bits of the address word and as the plain id.
    // For object id 201 the address word is 201 << 16 = 13172736.
    const int objectId = row->getTlId();
    return queueRealtimeChange (owner->getWorker(), dataType, objectId << 16, 0, objectId, value);
}

//==============================================================================
Sound::Sound (ArdelonInterface* o)
{
    owner = o;
    for (const auto& p : presetParameterIds)
        addTableParameter (*p.id, p.logicalId, p.automatable);
    addStringValue (Preset_Name, "NEW PRESET");
}

// The thread has to end while this object is still whole: once this destructor is done, virtual
// calls no longer reach the overrides of this class. The wait is limited to 5 seconds.
Sound::~Sound() { stopThread (5000); }

juce::Identifier Sound::getNoneId() const { return Preset_None; }

// The new image is put in place before the values are set, so that changes reported through
// valueChanged patch this preset and not the one before it. imageLock is released before the loop
// because valueChanged takes the same non-recursive mutex; applyLock stays held to the end and
// keeps a second preset from mixing in.
bool Sound::applyPreset (const preset_t& preset)
{
    const std::lock_guard<std::mutex> applying (applyLock);
    {
        auto fresh = std::make_shared<preset_t> (preset);
        const std::lock_guard<std::mutex> l (imageLock);
        image = std::move (fresh);
    }
    for (int i = 0; i < static_cast<int> (numPresetValues); ++i)
    {
        // The identifier found is used only if its own destination is i again. An index without
        // such a parameter sets no value, yet its word is still kept in the image.
        const auto id = findIdByModulationDestination (i);
        int destination = -1;
        if (getModulationDestination (id, destination) && destination == i)
            setValueFromMachine (id, preset.value[i], false);
    }
    // A name that fills the whole field has no terminating zero, so the length is bounded by the
    // field's size.
    setStringValueFromMachine (Preset_Name, std::string (preset.name, strnlen (preset.name, sizeof preset.name)));
    return true;
}

std::optional<preset_t> Sound::getPresetImage() const
{
    const std::lock_guard<std::mutex> l (imageLock);
    if (image == nullptr)
        return std::nullopt;
    return *image;
}

// Changes are written through to the image by storage index. Rows whose index lies outside the
// preset's values are ignored, and before the first preset there is no image to patch.
void Sound::valueChanged (const juce::Identifier& id, int32_t value)
{
    const auto* row = rowOf (id);
    if (row == nullptr || row->getStorageIndex() < 0 || row->getStorageIndex() >= static_cast<int> (numPresetValues))
        return;
    const std::lock_guard<std::mutex> l (imageLock);
    if (image != nullptr)
        image->value[row->getStorageIndex()] = static_cast<std::int16_t> (value);
}

void Sound::stringValueChanged (const juce::Identifier& id, const juce::String& text)
{
    if (id != Preset_Name)
        return;
    const auto device = DeviceString::toDevice (text);
    const std::lock_guard<std::mutex> l (imageLock);
    if (image == nullptr)
        return;
    // Clearing first keeps the tail of a longer old name from showing behind a shorter new one. A
    // text longer than the field is cut and then leaves no terminating zero.
    std::memset (image->name, 0, sizeof image->name);
    std::memcpy (image->name, device.data(), std::min (device.size(), sizeof image->name));
}

bool Sound::transmitToMachine (const juce::Identifier& id, int32_t value) { return queueItem (TlAsync::dtArdelonPresetValue, id, value); }

// The name has no parameter number and can't travel as a queued item, so it is sent as a
// zero-filled record, cut to the field's size. Other identifiers need both a number and a current
// value, otherwise the result is false.
bool Sound::resendToMachine (const juce::Identifier& id)
{
    if (id == Preset_Name)
    {
        juce::String name;
        if (owner == nullptr || !getStringValue (Preset_Name, name))
            return false;
        const auto device = DeviceString::toDevice (name);
        TlAsyncPresetName record {};
        std::memcpy (record.name, device.data(), std::min (device.size(), sizeof record.name));
        return sendRecord (owner->getWorker(), TlAsync::cmdWrite, TlAsync::dtArdelonPresetName, 0, &record, sizeof record);
    }
    int value = 0;
    if (!hasParameterNumber (id) || !getValue (id, value))
        return false;
    return transmitToMachine (id, value);
}

//==============================================================================
Settings::Settings (ArdelonInterface* o)
{
    owner = o;
    for (const auto& p : settingsParameterIds)
        addTableParameter (*p.id, p.logicalId, p.automatable);
}

Settings::~Settings() { stopThread (5000); }

// Replaces a list that is still waiting; the two are not merged.
void Settings::keepPushedUntilNextRecord (std::vector<juce::Identifier> ids)
{
    const std::lock_guard<std::mutex> l (pushedLock);
    pushed = std::move (ids);
}

bool Settings::applySettings (const settings_t& s)
{
    std::vector<juce::Identifier> kept;
    {
        const std::lock_guard<std::mutex> l (pushedLock);
        // The swap empties the shared list, so the identifiers are protected from one record only;
        // the next record sets their values as usual.
        kept.swap (pushed);
    }
    for (const auto& p : settingsParameterIds)
    {
        if (std::find (kept.begin(), kept.end(), *p.id) != kept.end())
        {
            // The record's value for this identifier is passed over and the value held here is
            // queued for the instrument again.
            resendToMachine (*p.id);
            continue;
        }
        // A row whose offset has no field in the record keeps its present value.
        if (const auto* field = settingsField (s, getParameter (p.logicalId).getStorageOffset()))
            setValueFromMachine (*p.id, *field, false);
    }
    markActiveReported();
    return true;
}

bool Settings::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    return queueItem (TlAsync::dtArdelonSettingsValue, id, value);
}

bool Settings::resendToMachine (const juce::Identifier& id)
{
    int value = 0;
    if (!hasParameterNumber (id) || !getValue (id, value))
        return false;
    return transmitToMachine (id, value);
}

//==============================================================================
bool SoundPool::reloadPreset() { return poolInterface != nullptr && poolInterface->reloadCurrentPreset(); }

// The list is requested even if the save was refused: for slot 128 the device interface returns
// false, and the refresh still follows. The result speaks for the save command alone.
bool SoundPool::savePreset (int slot)
{
    if (poolInterface == nullptr)
        return false;
    const bool sent = poolInterface->savePresetToSlot (slot);
    poolInterface->updatePresetListAsync();
    return sent;
}

} // namespace Ardelon
