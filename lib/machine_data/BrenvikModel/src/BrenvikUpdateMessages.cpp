/*
 * Turns each update request into a read job for one kind of record and passes the answer to the
 * client that asked. Every function takes the client from the dispatch entry, posts the job with a
 * data type and hands it a callback for the received data. Kit, sound, effects and settings
 * containers go through a complete step that yields the model's record; kit setup, sound setup and
 * pattern settings reach the client in the form they were read.
 */
#include "brenvik_model/BrenvikUpdateMessages.h"

#include "messagedispatchers/InterfaceHelpers.h"

namespace Brenvik
{

void UpdateKitAsync::updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry)
{
    // The callback captures the client pointer by value and leaves entry alone, since entry is a
    // reference that the callback cannot count on later. The pointer does not keep the client
    // alive, so the client must outlast the callback.
    auto* client = entry.client;
    postReadJob<kitStorageContainer_t> (
        entry, "UpdateKit", dataTypes::kit, 0, 0, 0,
        [client] (std::shared_ptr<kitStorageContainer_t> container)
        { completeUpdateKit (container, [client] (std::shared_ptr<KitRecord> kit) { client->handleResult (kit); }); });
}

void UpdateSoundAsync::updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track)
{
    auto* client = entry.client;
    // The track is given both as an int and as an unsigned word; for track 3 both are 3. It is
    // captured as well, because completeUpdateSound needs it beside the container.
    postReadJob<soundStorageContainer_t> (entry, "UpdateSound", dataTypes::sound, track, static_cast<std::uint32_t> (track), 0,
                                          [client, track] (std::shared_ptr<soundStorageContainer_t> container) {
                                              completeUpdateSound (container, track,
                                                                   [client] (int t, std::shared_ptr<SoundRecord> sound)
                                                                   { client->handleResult (sound, t); });
                                          });
}

void UpdateKitSetupAsync::updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<TlAsyncKitSetupData> (entry, "UpdateKitSetup", dataTypes::kitSetup, 0, 0, 0,
                                      [client] (std::shared_ptr<TlAsyncKitSetupData> setup) { client->handleResult (setup); });
}

void UpdateSoundSetupAsync::updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track)
{
    auto* client = entry.client;
    // With no complete step in between, the captured track is the one the client gets.
    postReadJob<TlAsyncSoundSetupData> (entry, "UpdateSoundSetup", dataTypes::soundSetup, track, static_cast<std::uint32_t> (track), 0,
                                        [client, track] (std::shared_ptr<TlAsyncSoundSetupData> setup)
                                        { client->handleResult (setup, track); });
}

void UpdateFxSetupAsync::updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry)
{
    auto* client = entry.client;
    // FX_TRACK stands where the sound reads put their track.
    postReadJob<fxSetupStorageContainer_t> (
        entry, "UpdateFxSetup", dataTypes::fxSetup, FX_TRACK, FX_TRACK, 0,
        [client] (std::shared_ptr<fxSetupStorageContainer_t> container)
        { completeUpdateFxSetup (container, [client] (std::shared_ptr<FxRecord> fx) { client->handleResult (fx); }); });
}

void UpdateSettingsAsync::updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<projectSettingsStorage_v3_t> (
        entry, "UpdateSettings", dataTypes::projectSettings, 0, 0, 0,
        [client] (std::shared_ptr<projectSettingsStorage_v3_t> record)
        { completeUpdateSettings (record, [client] (std::shared_ptr<SettingsRecord> settings) { client->handleResult (settings); }); });
}

void UpdatePatternSettingsSetupAsync::updatePatternSettingsAsync (const DispatchEntry<UpdatePatternSettingsSetupAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<TlAsyncPatternSettingsSetupData> (entry, "UpdatePatternSettings", dataTypes::patternSettings, 0, 0, 0,
                                                  [client] (std::shared_ptr<TlAsyncPatternSettingsSetupData> mask)
                                                  { client->handleResult (mask); });
}

} // namespace Brenvik
