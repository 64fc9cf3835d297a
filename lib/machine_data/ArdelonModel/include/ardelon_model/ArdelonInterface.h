#pragma once

#include "ardelon_model/ArdelonDataObjects.h"
#include "ardelon_model/ArdelonUpdateMessages.h"

#include "machine_data/AsyncDataWorker.h"

#include <atomic>
#include <memory>

class JobExecutor;

namespace Ardelon
{

/** The editor's contact with one connected effects processor: its preset, settings and preset list,
    the preset commands, and the update jobs that keep the copies current. */
class ArdelonInterface : public MachineSoundPoolIfc, public TlAsyncDataWorker::Listener, public ArdelonMessageDispatcher::Client
{
public:
    ArdelonInterface (TlAsyncDataWorker* worker, JobExecutor* executor);
    ~ArdelonInterface() override;

    // Preset commands: one header-only packet of data type 3. A slot outside 0 to 127 is refused
    // before anything is sent.
    bool savePresetToSlot (int slot) override;
    bool loadPresetFromSlot (int slot) override;
    bool reloadCurrentPreset() override;
    bool removePreset (int slot) override;
    void updatePresetListAsync() override;

    void updatePresetAsync();
    void updateSettingsAsync();
    /** On connection: the preset unless one was pushed, then the settings and the preset list. */
    void updateAll();

    /** Set once a stored preset was sent to the instrument; it stays set. */
    void setPresetPushed() { presetPushed.store (true); }
    bool isPresetPushed() const { return presetPushed.load(); }

    void onTlAsyncNotification (uint8_t dataType, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload) override;

    void handleResult (const preset_t& preset) override;
    void handleResult (const settings_t& settings) override;
    void handleResult (const TlAsyncPresetList& list) override;
    /** The 128 names become the list's entries. */
    void presetListReceived (const TlAsyncPresetList& list);

    void startDataObjectThreads();
    void stopDataObjectThreads();

    Sound& getSound() { return *sound; }
    Settings& getSettings() { return *settings; }
    SoundPool& getSoundPool() { return *soundPool; }
    TlAsyncDataWorker* getWorker() const { return worker; }

private:
    bool sendPresetCommand (uint8_t command, uint16_t argument);
    void applyValueChange (ArdelonDataObject& object, const TlAsyncParamData& data);

    TlAsyncDataWorker* const worker;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SoundPool> soundPool;
    std::atomic<bool> presetPushed { false };
};
} // namespace Ardelon
