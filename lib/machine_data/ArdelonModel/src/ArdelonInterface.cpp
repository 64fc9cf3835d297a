/*
 * Links one instrument's data worker to the preset, settings and preset list objects. A
 * notification either sets a single value at once or posts a read job, whose result comes back
 * through handleResult and is applied to the matching object. Preset commands take a shorter way,
 * straight to the transmitter, after a check of the slot. The object threads are started
 * separately from construction and must be stopped before the objects go away.
 */
#include "ardelon_model/ArdelonInterface.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include "machine_data/AsyncIoProcessor.h"
#include "machine_data/DeviceString.h"
#include "ardelon_model/ArdelonDataTypes.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ZandorixLogger.h"

#include <cstring>
#include <vector>

namespace Ardelon
{
namespace
{
constexpr int slotCount = static_cast<int> (numPresetSlots);
constexpr uint16_t currentPreset = 0xFFFF; // the load argument that brings back the current slot's stored preset

// Returns false in all cases, so that a command can log and refuse in one statement.
bool refuse (const char* what, int slot)
{
    TL_LOG_ERROR ("Preset command refused, slot out of range: {} ({})", what, slot);
    return false;
}
} // namespace

ArdelonInterface::ArdelonInterface (TlAsyncDataWorker* workerToUse, JobExecutor* executor)
    : ArdelonMessageDispatcher::Client (executor, workerToUse), worker (workerToUse)
{
    // The three objects are made before the listener is added, because a notification may arrive
    // from then on and uses them without a null check.
    sound = std::make_unique<Sound> (this);
    settings = std::make_unique<Settings> (this);
    soundPool = std::make_unique<SoundPool> (this);
    if (worker != nullptr)
        worker->addListener (this);
}

ArdelonInterface::~ArdelonInterface()
{
    // Leaving the listener list comes first, so that notifications stop reaching objects about to
    // go. Both threads are then stopped while the preset and the settings still exist, and the
    // objects are released last.
    if (worker != nullptr)
        worker->removeListener (this);
    settings->stopThread (5000);
    sound->stopThread (5000);
    soundPool.reset();
    settings.reset();
    sound.reset();
}

void ArdelonInterface::startDataObjectThreads()
{
    // Priority 7 of the instrument's threads.
    settings->startThread (juce::Thread::Priority::high);
    sound->startThread (juce::Thread::Priority::high);
}

// The two waits follow one another, so this can block for up to 10 seconds.
void ArdelonInterface::stopDataObjectThreads()
{
    settings->stopThread (5000);
    sound->stopThread (5000);
}

// Without a worker nothing is sent and the result is false. Otherwise the command takes the next
// sequence number, and the result covers the sending, not what the instrument makes of it.
bool ArdelonInterface::sendPresetCommand (uint8_t command, uint16_t argument)
{
    if (worker == nullptr)
        return false;
    auto& io = worker->getIoProcessor();
    return io.getChannel1().getTransmitter().sendCommand (io.nextSeqNr(), command, TlAsync::dtArdelonPreset, argument);
}

bool ArdelonInterface::savePresetToSlot (int slot)
{
    // The check has to come before the cast: -1 as a 16-bit word would be 65535. Slots 0 and 127
    // pass, 128 is refused.
    if (slot < 0 || slot >= slotCount)
        return refuse ("savePresetToSlot", slot);
    return sendPresetCommand (TlAsync::cmdSaveTo, static_cast<uint16_t> (slot));
}

bool ArdelonInterface::loadPresetFromSlot (int slot)
{
    // A slot outside the list would reach the instrument as another command (0xFFFF reloads).
    if (slot < 0 || slot >= slotCount)
        return refuse ("loadPresetFromSlot", slot);
    return sendPresetCommand (TlAsync::cmdLoad, static_cast<uint16_t> (slot));
}

bool ArdelonInterface::reloadCurrentPreset() { return sendPresetCommand (TlAsync::cmdLoad, currentPreset); }

bool ArdelonInterface::removePreset (int slot)
{
    if (slot < 0 || slot >= slotCount)
        return refuse ("removePreset", slot);
    return sendPresetCommand (TlAsync::cmdClear, static_cast<uint16_t> (slot));
}

// The namespace is spelled out because the member of the same name hides the free function that
// posts the job.
void ArdelonInterface::updatePresetListAsync() { Ardelon::updatePresetListAsync (entry<UpdatePresetListAsync>()); }

void ArdelonInterface::updatePresetAsync() { Ardelon::updatePresetAsync (entry<UpdatePresetAsync>()); }

void ArdelonInterface::updateSettingsAsync() { Ardelon::updateSettingsAsync (entry<UpdateSettingsAsync>()); }

void ArdelonInterface::updateAll()
{
    // As the pushed mark stays set, later calls leave out the preset read as well, and the stored
    // copy is not overwritten from here.
    if (!presetPushed.load())
        updatePresetAsync();
    updateSettingsAsync();
    updatePresetListAsync();
}

// The instrument's parameter number is turned into a logical id, by which the object finds its
// identifier. A number that this object has not registered is dropped without a message.
void ArdelonInterface::applyValueChange (ArdelonDataObject& object, const TlAsyncParamData& data)
{
    const int logicalId = getLogicalParamIdFromTlId (data.parameter);
    auto id = object.findIdByParameterNumber (logicalId);
    if (id.isNull())
        return;
    // The word is signed for rows that go below zero (MIDI channel -1, the preset slot, the control
    // input levels), unsigned for the others (the tempo reaches 36000).
    const auto& row = getParameter (logicalId);
    // For the MIDI channel, whose minimum is -1, the word 0xFFFF becomes -1. A tempo of 36000 has
    // to stay unsigned, as it would otherwise turn into -29536.
    const int32_t value = row.getRange().min < 0 ? static_cast<int16_t> (data.value) : static_cast<int32_t> (data.value);
    object.setValueFromMachine (id, value, true);
    if (&object == settings.get() && id == Settings_Active)
        settings->markActiveReported();
}

// A missing payload ends the call for all data types, including those that use the notification
// just as a signal to read the record again. The value types take number and value from the
// payload itself, without a read.
void ArdelonInterface::onTlAsyncNotification (uint8_t dataType, uint16_t, std::shared_ptr<TlAsyncParamData> payload)
{
    if (payload == nullptr)
        return;
    switch (dataType)
    {
        case TlAsync::dtArdelonPreset: updatePresetAsync(); break;
        case TlAsync::dtArdelonPresetValue: applyValueChange (*sound, *payload); break;
        case TlAsync::dtArdelonSettings: updateSettingsAsync(); break;
        case TlAsync::dtArdelonSettingsValue: applyValueChange (*settings, *payload); break;
        case TlAsync::dtArdelonPresetList: updatePresetListAsync(); break;
        default: TL_LOG_ERROR ("Unhandled machine notification: {}", static_cast<int> (dataType)); break;
    }
}

void ArdelonInterface::handleResult (const preset_t& preset) { sound->applyPreset (preset); }

void ArdelonInterface::handleResult (const settings_t& s) { settings->applySettings (s); }

void ArdelonInterface::handleResult (const TlAsyncPresetList& list) { presetListReceived (list); }

// An entry's position in the vector is its slot number. All entries are marked used, even those
// with an empty name.
void ArdelonInterface::presetListReceived (const TlAsyncPresetList& list)
{
    std::vector<SoundPoolCommon::Entry> entries (numPresetSlots);
    for (int slot = 0; slot < slotCount; ++slot)
    {
        const char* name = list.names[slot];
        auto& e = entries[static_cast<size_t> (slot)];
        e.used = true;
        e.flag = false;
        e.slot = -1;
        // A name of full length carries no terminating zero, so the search for its end stops at
        // presetNameLength.
        e.name = DeviceString::fromDevice (std::string (name, strnlen (name, presetNameLength)));
        e.value = 0;
    }
    soundPool->setEntries (entries);
}

} // namespace Ardelon
