/*
 * Asks the instrument for kit, sound, setup or settings records and hands each usable answer to
 * the client of the dispatch entry. Every method posts one job through postReadJob, giving a
 * label, a data type, three numbers and a handler for the answer. Records wrapped in Received pass
 * their gates in a fixed order: complete, then brought to the expected version where they come in
 * a versioned container, then decoded into a zeroed struct. A failed gate ends the handler before
 * the client is called, so the client sees no partial data. The sound setup and the kit voice
 * config skip decoding and go straight through.
 */
#include "messagedispatchers/FaltrumUpdateMessages.h"

#include "messagedispatchers/InterfaceHelpers.h"

#include "faltrum_model/FaltrumReadRequests.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include <cstring>

namespace Faltrum
{
namespace
{
/** A decoded record, zeroed, freed once its handler returned. */
template <typename T>
std::unique_ptr<T> zeroed()
{
    auto out = std::make_unique<T>();
    // The memset also overwrites default member values and padding, so a field the reader leaves
    // alone is zero. T therefore has to be a trivially copyable struct.
    std::memset (out.get(), 0, sizeof (T));
    return out;
}

// The pointee is not const, which lets a handler upgrade the received container in place.
template <typename C>
using ReceivedPtr = std::shared_ptr<Received<C>>;
} // namespace

void UpdateKitAsync::updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry)
{
    // Copied out so that the handler does not refer to entry, which is only borrowed for this
    // call. The captured raw pointer does not keep the client alive.
    auto* client = entry.client;
    postReadJob<Received<kitStorageContainer_t>> (entry, "UpdateKit", TlAsync::dtKit, 0, 0, 0,
                                                  [client] (ReceivedPtr<kitStorageContainer_t> in)
                                                  {
                                                      // The || stops at the first failure, so an
                                                      // incomplete answer never reaches upgradeKit. Member
                                                      // v7 may be read only after the upgrade has
                                                      // succeeded.
                                                      if (!in->complete || !Serializer::upgradeKit (&in->container))
                                                          return;
                                                      auto kit = zeroed<kit_t>();
                                                      // The client gets a reference into a struct that
                                                      // dies with the handler, so it has to copy what it
                                                      // wants to keep.
                                                      if (Serializer::readKit (kit.get(), &in->container.v7))
                                                          client->onKitReceived (*kit);
                                                  });
}

void UpdateSoundAsync::updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track)
{
    auto* client = entry.client;
    // The track is given as an int and again as a uint32_t: track 3 asks with 3, 3 and 0.
    postReadJob<Received<soundStorageContainer_t>> (entry, "UpdateSound", TlAsync::dtTrackSound, track, static_cast<uint32_t> (track), 0,
                                                    [client, track] (ReceivedPtr<soundStorageContainer_t> in)
                                                    {
                                                        if (!in->complete || !Serializer::upgradeSound (&in->container))
                                                            return;
                                                        auto sound = zeroed<sound_t>();
                                                        // The track passed on is the captured one, not a
                                                        // value from the record, so answers for different
                                                        // tracks stay distinguishable.
                                                        if (Serializer::readSound (sound.get(), &in->container.v4))
                                                            client->onSoundReceived (track, *sound);
                                                    });
}

void UpdateSoundSetupAsync::updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track)
{
    auto* client = entry.client;
    // The record itself is the result, so there is no version or decoding step. The track is not
    // handed on with it.
    postReadJob<TlAsyncSoundSetupData> (entry, "UpdateSoundSetup", TlAsync::dtSoundSetup, track, static_cast<uint32_t> (track), 0,
                                        [client] (std::shared_ptr<TlAsyncSoundSetupData> setup) { client->onSoundSetupReceived (*setup); });
}

void UpdateFxSetupAsync::updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<Received<fxSetupStorageContainer_t>> (entry, "UpdateFxSetup", TlAsync::dtFxSetupRecord, 8, 8, 0,
                                                      [client] (ReceivedPtr<fxSetupStorageContainer_t> in)
                                                      {
                                                          if (!in->complete)
                                                              return;
                                                          // The step works on a copy, taken only when it succeeds.
                                                          if (in->container.version == 0)
                                                          {
                                                              auto copy = in->container;
                                                              if (Serializer::upgradeFxSetup (&copy))
                                                                  in->container = copy;
                                                          }
                                                          // Catches a failed upgrade as well as a foreign
                                                          // version. A version 0 record whose upgrade fails is
                                                          // still 0 here and is refused; a version 2 record
                                                          // skips the upgrade and is refused too; version 1
                                                          // goes straight to decoding.
                                                          if (in->container.version != 1)
                                                          {
                                                              printStorage ("Not fully upgraded! (missing code?)\n");
                                                              return;
                                                          }
                                                          auto fx = zeroed<fxParams_t>();
                                                          if (Serializer::readFxParams (fx.get(), &in->container.v1))
                                                              client->onFxSetupReceived (*fx);
                                                      });
}

void UpdateSettingsAsync::updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry)
{
    auto* client = entry.client;
    // The settings are requested in one fixed layout without a container, so after the
    // completeness check readSettings is the only gate.
    postReadJob<Received<projectSettingsStorage_v5_t>> (entry, "UpdateSettings", TlAsync::dtFmSettingsRecord, 0, 0, 0,
                                                        [client] (ReceivedPtr<projectSettingsStorage_v5_t> in)
                                                        {
                                                            if (!in->complete)
                                                                return;
                                                            auto settings = zeroed<projectSettings_t>();
                                                            if (Serializer::readSettings (settings.get(), &in->container))
                                                                client->onSettingsReceived (*settings);
                                                        });
}

void UpdateKitVoiceConfigAsync::updateKitVoiceConfigAsync (const DispatchEntry<UpdateKitVoiceConfigAsync>& entry)
{
    auto* client = entry.client;
    // The reference handed to the client points into the received record, which the handler's
    // shared pointer keeps alive during the call.
    postReadJob<kitVoiceConfigStorage_t> (entry, "UpdateKitSetup", TlAsync::dtKitVoiceConfig, 0, 0, 0,
                                          [client] (std::shared_ptr<kitVoiceConfigStorage_t> config)
                                          { client->onKitVoiceConfigReceived (*config); });
}

} // namespace Faltrum
