/*
 * Requests kit, sound, performance, effect, CV and project data from the instrument and delivers
 * the decoded results to the client's handleResult. Each method posts one job through postReadJob,
 * and the handler takes the answer through upgrade, check and delivery in that order. Container
 * records need the upgrade before their newest member is read; bare records go directly to the
 * check. Both failure points log through refused and return, so the client is called only with
 * data that passed. Kit setup and sound setup need no decoding and are delivered as received.
 */
#include "messagedispatchers/VessikUpdateMessages.h"

#include "messagedispatchers/InterfaceHelpers.h"

#include "vessik_model/VessikReadRequests.h"

#include "ipc/JobExecutor.h"
#include "zandorix/ZandorixLogger.h"

#include <cstring>

namespace Vessik
{
namespace
{
// The shared pointer lets the client keep the result beyond the handler without copying it.
template <typename T>
std::shared_ptr<T> zeroed()
{
    auto out = std::make_shared<T>();
    // The cast to void* keeps compilers from warning about memset on a type with default member
    // values. Those values are overwritten with zero too, so T must be trivially copyable and must
    // not rely on them.
    std::memset (static_cast<void*> (out.get()), 0, sizeof (T));
    return out;
}

/** One log line for an answer that is not delivered; the object keeps its values. */
void refused (const char* record, const char* why) { TL_LOG_ERROR ("Refused {} from the instrument: {}", record, why); }
} // namespace

void UpdateKitAsync::updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry)
{
    // Taken out of entry before the job is posted, since entry is a reference that may not outlast
    // this call. The handler holds a plain pointer and so does not own the client.
    auto* client = entry.client;
    postReadJob<kitStorageContainer_t> (entry, "UpdateKit", TlAsync::dtKit, 0, 0, 0,
                                        [client] (std::shared_ptr<kitStorageContainer_t> container)
                                        {
                                            // Because refused returns void, this one statement
                                            // logs and leaves the handler, and the lambda's return
                                            // type stays void. The text separates a record that
                                            // could not be upgraded from one that failed its
                                            // check.
                                            if (!Serializer::upgradeKit (container.get()))
                                                return refused ("kit", "version cannot be upgraded");
                                            auto kit = zeroed<kit_t>();
                                            // Member v10 is valid to read only after upgradeKit
                                            // has succeeded. When readKit fails, kit may be partly
                                            // filled, so it is released instead of delivered.
                                            if (!Serializer::readKit (kit.get(), &container->v10))
                                                return refused ("kit", "check failed");
                                            client->handleResult (kit);
                                        });
}

void UpdateSoundAsync::updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track)
{
    auto* client = entry.client;
    // The track appears as the int and as the first uint32_t, so track 2 asks with 2, 2 and 0.
    postReadJob<soundStorageContainer_t> (entry, "UpdateSound", TlAsync::dtTrackSound, track, static_cast<uint32_t> (track), 0,
                                          [client, track] (std::shared_ptr<soundStorageContainer_t> container)
                                          {
                                              if (!Serializer::upgradeSound (container.get()))
                                                  return refused ("sound", "version cannot be upgraded");
                                              auto sound = zeroed<sound_t>();
                                              if (!Serializer::readSound (sound.get(), &container->v5))
                                                  return refused ("sound", "check failed");
                                              // The captured track goes along because the decoded
                                              // sound is not consulted for it.
                                              client->handleResult (sound, track);
                                          });
}

void UpdateKitSetupAsync::updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry)
{
    auto* client = entry.client;
    // There is no version step or check for this record, so refused is not used and the client
    // gets what was received.
    postReadJob<TlAsyncKitSetupData> (entry, "UpdateKitSetup", TlAsync::dtKitSetup, 0, 0, 0,
                                      [client] (std::shared_ptr<TlAsyncKitSetupData> setup) { client->handleResult (setup); });
}

void UpdatePerfSetupAsync::updatePerfSetupAsync (const DispatchEntry<UpdatePerfSetupAsync>& entry, int index)
{
    auto* client = entry.client;
    // The index goes only into the int, and both uint32_t values stay 0. That differs from the
    // track requests, which repeat their number.
    postReadJob<perfParamStorage_v0_t> (entry, "UpdatePerfSetup", TlAsync::dtPerformanceSetup, index, 0, 0,
                                        [client, index] (std::shared_ptr<perfParamStorage_v0_t> record)
                                        {
                                            auto macro = zeroed<perfParam_t>();
                                            // One answer holds the modulation block of a single
                                            // macro, so reading several macros takes one request
                                            // per index. There is no upgrade, since the record is
                                            // requested in the v0 layout.
                                            if (!Serializer::readModulationBlock (macro.get(), record.get()))
                                                return refused ("performance macro", "check failed");
                                            client->handleResult (macro, index);
                                        });
}

void UpdateSoundSetupAsync::updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track)
{
    auto* client = entry.client;
    // The track is captured so that the client learns which track the undecoded setup belongs to.
    postReadJob<TlAsyncSoundSetupData> (entry, "UpdateSoundSetup", TlAsync::dtSoundSetup, track, static_cast<uint32_t> (track), 0,
                                        [client, track] (std::shared_ptr<TlAsyncSoundSetupData> setup)
                                        { client->handleResult (setup, track); });
}

void UpdateFxSetupAsync::updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry)
{
    auto* client = entry.client;
    // The constant fxSetupTrack fills both places where a sound request puts its track. The effect
    // setup is thus addressed like a track although the caller names none.
    postReadJob<fxSetupStorageContainer_t> (entry, "UpdateFxSetup", TlAsync::dtFxSetupRecord, fxSetupTrack, fxSetupTrack, 0,
                                            [client] (std::shared_ptr<fxSetupStorageContainer_t> container)
                                            {
                                                // Upgrades the container in place up to v4, the
                                                // member read below. A new layout means changing the
                                                // upgrade and that member together, or the check
                                                // would read the wrong layout.
                                                if (!Serializer::upgradeFxSetup (container.get()))
                                                    return refused ("effect setup", "version cannot be upgraded");
                                                auto fx = zeroed<fxSetup_t>();
                                                if (!Serializer::readFxParams (fx.get(), &container->v4))
                                                    return refused ("effect setup", "check failed");
                                                client->handleResult (fx);
                                            });
}

void UpdateCvSetupAsync::updateCvSetupAsync (const DispatchEntry<UpdateCvSetupAsync>& entry)
{
    auto* client = entry.client;
    // Built like the effect setup, but with its own constant and data type; mixing up the two
    // constants would ask for a different record.
    postReadJob<cvSetupStorageContainer_t> (entry, "UpdateCvSetup", TlAsync::dtCvSetupRecord, cvSetupTrack, cvSetupTrack, 0,
                                            [client] (std::shared_ptr<cvSetupStorageContainer_t> container)
                                            {
                                                if (!Serializer::upgradeCvSetup (container.get()))
                                                    return refused ("CV setup", "version cannot be upgraded");
                                                auto cv = zeroed<cvSetup_t>();
                                                // Reads the CV data from v5, whereas the effect
                                                // setup uses v4: each container counts its versions
                                                // on its own.
                                                if (!Serializer::readCvParams (cv.get(), &container->v5))
                                                    return refused ("CV setup", "check failed");
                                                client->handleResult (cv);
                                            });
}

void UpdateSettingsAsync::updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry)
{
    auto* client = entry.client;
    // Requested as a bare v5 record. With no container there is no older layout to convert, so a
    // mismatch can show up only in the check.
    postReadJob<projectSettingsStorage_v5_t> (entry, "UpdateSettings", TlAsync::dtProjectSettings, 0, 0, 0,
                                              [client] (std::shared_ptr<projectSettingsStorage_v5_t> record)
                                              {
                                                  auto settings = zeroed<projectSettings_t>();
                                                  if (!Serializer::readSettings (settings.get(), record.get()))
                                                      return refused ("settings", "check failed");
                                                  client->handleResult (settings);
                                              });
}

void UpdateGlobalsAsync::updateGlobalsAsync (const DispatchEntry<UpdateGlobalsAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<projectGlobalsStorage_v11_t> (entry, "UpdateGlobals", TlAsync::dtProjectGlobals, 0, 0, 0,
                                              [client] (std::shared_ptr<projectGlobalsStorage_v11_t> record)
                                              {
                                                  auto globals = zeroed<projectGlobals_t>();
                                                  // The check is the last gate before delivery. On
                                                  // failure the zeroed globals are dropped, so the
                                                  // client never mistakes them for real values.
                                                  if (!Serializer::readGlobals (globals.get(), record.get()))
                                                      return refused ("global settings", "check failed");
                                                  client->handleResult (globals);
                                              });
}
} // namespace Vessik
