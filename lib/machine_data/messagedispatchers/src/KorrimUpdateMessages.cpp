/*
 * Requests kit, sound, performance, scene, effect, project and sample file data from the
 * instrument and passes the results to the client's handleResult. Each method posts one job
 * through postReadJob, whose template argument is the record type that the handler receives.
 * Stored records are upgraded or converted into a zeroed struct first, and a step that reports
 * failure ends the handler without a call to the client. Setup and sample records are delivered as
 * received. Requests that can be made for several tracks, indexes or files mostly capture that key
 * and return it with the result, since the handler runs apart from the call that asked.
 */
#include "messagedispatchers/KorrimUpdateMessages.h"

#include "messagedispatchers/InterfaceHelpers.h"

#include "korrim_model/KorrimReadRequests.h"
#include "korrim_storage/KorrimSerializer.h"

#include "ipc/JobExecutor.h"

#include <cstdio>
#include <cstring>

namespace
{
// Returns shared ownership, so a client may hold on to the result after the handler has ended.
template <typename T>
std::shared_ptr<T> zeroed()
{
    auto out = std::make_shared<T>();
    // Clears padding and default member values as well, so fields a converter does not write are
    // zero. This is valid only for trivially copyable types, so a T that owns memory, such as one
    // with a std::string member, must not be used here.
    std::memset (out.get(), 0, sizeof (T));
    return out;
}

} // namespace

void UpdateKitAsync::updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry)
{
    // The handler captures this pointer rather than entry, a reference that need not outlive the
    // call. Capturing it does not extend the client's lifetime.
    auto* client = entry.client;
    postReadJob<Korrim::kitStorageContainer_t> (entry, "UpdateKit", TlAsync::dtKit, 0, 0, 0,
                                                [client] (std::shared_ptr<Korrim::kitStorageContainer_t> container)
                                                {
                                                    // The upgrade works on the received container itself
                                                    // and has to come before v5 is read, since an older
                                                    // record is not in that layout yet. A failure drops
                                                    // the answer silently.
                                                    if (!Korrim::Serializer::upgradeKit (container.get()))
                                                        return;
                                                    auto kit = zeroed<Korrim::kitParams_t>();
                                                    if (!Korrim::Serializer::readKit (kit.get(), &container->v5))
                                                        return;
                                                    // Only a fully read kit gets here. The client shares
                                                    // the pointer, so it needs no copy of its own.
                                                    client->handleResult (kit);
                                                });
}

void UpdateSoundAsync::updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track)
{
    auto* client = entry.client;
    // The track serves as both the int and the first uint32_t of the request; track 5 asks with 5,
    // 5 and 0.
    postReadJob<Korrim::soundStorageContainer_t> (entry, "UpdateSound", TlAsync::dtTrackSound, track, static_cast<uint32_t> (track), 0,
                                                  [client, track] (std::shared_ptr<Korrim::soundStorageContainer_t> container)
                                                  {
                                                      if (!Korrim::Serializer::upgradeSound (container.get()))
                                                          return;
                                                      auto sound = zeroed<Korrim::soundParams_t>();
                                                      // Reading v3 relies on the upgrade above having
                                                      // succeeded. If the read fails, the partly filled
                                                      // sound is released here and never delivered.
                                                      if (!Korrim::Serializer::readSound (sound.get(), &container->v3))
                                                          return;
                                                      // The track comes from the capture, so the client
                                                      // can file the sound correctly even with requests
                                                      // for several tracks under way.
                                                      client->handleResult (sound, track);
                                                  });
}

void UpdateKitSetupAsync::updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry)
{
    auto* client = entry.client;
    // The received structure is already the result type, so it is shared with the client without a
    // conversion or a version check.
    postReadJob<Korrim::TlAsyncKitSetupData> (entry, "UpdateKitSetup", TlAsync::dtKitSetup, 0, 0, 0,
                                              [client] (std::shared_ptr<Korrim::TlAsyncKitSetupData> setup)
                                              { client->handleResult (setup); });
}

void UpdatePerfSetupAsync::updatePerfSetupAsync (const DispatchEntry<UpdatePerfSetupAsync>& entry, int index)
{
    auto* client = entry.client;
    // Unlike the track requests, the index is given only once: index 4 asks with 4, 0 and 0.
    postReadJob<Korrim::perfParamStorage_v0_t> (entry, "UpdatePerfSetup", TlAsync::dtPerformanceSetup, index, 0, 0,
                                                [client, index] (std::shared_ptr<Korrim::perfParamStorage_v0_t> record)
                                                {
                                                    // Performance and scene answers are both converted
                                                    // into PerfSceneEntries, so a change to that type
                                                    // affects this handler and the scene handler below.
                                                    // The converter fills the array through data(), and
                                                    // entries it does not write stay zero.
                                                    auto entries = zeroed<Korrim::PerfSceneEntries>();
                                                    if (!Korrim::convertPerformanceEntries (entries->data(), record.get()))
                                                        return;
                                                    // The index tells the client that this is a
                                                    // performance result and which one; the scene
                                                    // handler delivers the same type without an index.
                                                    client->handleResult (entries, index);
                                                });
}

void UpdateSceneSetupAsync::updateSceneSetupAsync (const DispatchEntry<UpdateSceneSetupAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<Korrim::sceneStorage_v0_t> (entry, "UpdateSceneSetup", TlAsync::dtSceneSetup, 0, 0, 0,
                                            [client] (std::shared_ptr<Korrim::sceneStorage_v0_t> record)
                                            {
                                                auto entries = zeroed<Korrim::PerfSceneEntries>();
                                                // The record is in the v0 layout and is converted
                                                // directly, with no upgrade step before it. The
                                                // converter's return value alone decides whether the
                                                // client is called.
                                                if (!Korrim::convertSceneEntries (entries->data(), record.get()))
                                                    return;
                                                client->handleResult (entries);
                                            });
}

void UpdateSoundSetupAsync::updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track)
{
    auto* client = entry.client;
    // The track is needed in the capture as well as in the request, because the client receives it
    // next to the setup.
    postReadJob<Korrim::TlAsyncSoundSetupData> (entry, "UpdateSoundSetup", TlAsync::dtSoundSetup, track, static_cast<uint32_t> (track), 0,
                                                [client, track] (std::shared_ptr<Korrim::TlAsyncSoundSetupData> setup)
                                                { client->handleResult (setup, track); });
}

void UpdateFxSetupAsync::updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry)
{
    auto* client = entry.client;
    // The effect setup is addressed through the constant Korrim::fxTrack in the place where the
    // sound requests put their track, so the method takes no track parameter.
    postReadJob<Korrim::fxSetupStorageContainer_t> (entry, "UpdateFxSetup", TlAsync::dtFxSetupRecord, Korrim::fxTrack, Korrim::fxTrack, 0,
                                                    [client] (std::shared_ptr<Korrim::fxSetupStorageContainer_t> container)
                                                    {
                                                        // No upgrade is tried here: version 0 is the only
                                                        // one accepted, and a record with version 1, for
                                                        // example, is reported and dropped. If a new layout
                                                        // is added, this test and the v0 read below have to
                                                        // change together.
                                                        if (container->v0.version != 0)
                                                        {
                                                            std::printf ("Not fully upgraded! (missing code?)\n");
                                                            // Flushing makes the message appear at once even
                                                            // when stdout is buffered, as it usually is when
                                                            // redirected to a file.
                                                            std::fflush (stdout);
                                                            return;
                                                        }
                                                        auto fx = zeroed<Korrim::fxParams_t>();
                                                        if (!Korrim::Serializer::readFxParams (fx.get(), &container->v0))
                                                            return;
                                                        client->handleResult (fx);
                                                    });
}

void UpdateSettingsAsync::updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry)
{
    auto* client = entry.client;
    // The v2 layout is requested as a bare record, not as a container, so no older layout can be
    // upgraded here and readSettings is the only gate.
    postReadJob<Korrim::projectSettingsStorage_v2_t> (entry, "UpdateSettings", TlAsync::dtProjectSettings, 0, 0, 0,
                                                      [client] (std::shared_ptr<Korrim::projectSettingsStorage_v2_t> record)
                                                      {
                                                          auto settings = zeroed<Korrim::projectSettings_t>();
                                                          if (!Korrim::Serializer::readSettings (settings.get(), record.get()))
                                                              return;
                                                          client->handleResult (settings);
                                                      });
}

void UpdateGlobalsAsync::updateGlobalsAsync (const DispatchEntry<UpdateGlobalsAsync>& entry)
{
    auto* client = entry.client;
    // Follows the same path as the settings, but with its own data type and record. Both layouts
    // are called v2, yet they are separate types and must not be swapped.
    postReadJob<Korrim::projectGlobalsStorage_v2_t> (entry, "UpdateGlobals", TlAsync::dtProjectGlobals, 0, 0, 0,
                                                     [client] (std::shared_ptr<Korrim::projectGlobalsStorage_v2_t> record)
                                                     {
                                                         auto globals = zeroed<Korrim::projectGlobals_t>();
                                                         if (!Korrim::Serializer::readGlobals (globals.get(), record.get()))
                                                             return;
                                                         client->handleResult (globals);
                                                     });
}

void UpdateSampleFsSampleNameAsync::updateSampleFsSampleNameAsync (const DispatchEntry<UpdateSampleFsSampleNameAsync>& entry,
                                                                   uint32_t fileHash, uint32_t fileSize)
{
    auto* client = entry.client;
    // A sample is looked up by hash and size together, which fill the two uint32_t places, while
    // the int stays 0. Both values are handed back so that the client can match the answer to the
    // sample it asked about.
    postReadJob<Korrim::TlAsyncSampleFsFileInfo> (entry, "UpdateSampleName", TlAsync::dtSampleFileInfo, 0, fileHash, fileSize,
                                                  [client, fileHash, fileSize] (std::shared_ptr<Korrim::TlAsyncSampleFsFileInfo> info)
                                                  { client->handleResult (info, fileHash, fileSize); });
}

void UpdateSampleFsSampleWaveformAsync::updateSampleFsSampleWaveformAsync (const DispatchEntry<UpdateSampleFsSampleWaveformAsync>& entry,
                                                                           uint32_t fileHash, uint32_t fileSize)
{
    auto* client = entry.client;
    // The key is the same hash and size pair as for the name, but it is not captured: the client
    // receives the waveform alone.
    postReadJob<Korrim::TlAsyncSampleWaveformInfo> (entry, "UpdateSampleWaveform", TlAsync::dtSampleWaveformOverview, 0, fileHash, fileSize,
                                                    [client] (std::shared_ptr<Korrim::TlAsyncSampleWaveformInfo> waveform)
                                                    { client->handleResult (waveform); });
}

void UpdateSampleFsFileNameAsync::updateSampleFsFileNameAsync (const DispatchEntry<UpdateSampleFsFileNameAsync>& entry, uint32_t fileId)
{
    auto* client = entry.client;
    // Uses the same record type as the lookup by hash, but another data type and a file id as key.
    // The client is called with one key value here and with two there, so the argument list tells
    // the two kinds of answer apart.
    postReadJob<Korrim::TlAsyncSampleFsFileInfo> (entry, "UpdateSampleFilename", TlAsync::dtSampleFileInfo2, 0, fileId, 0,
                                                  [client, fileId] (std::shared_ptr<Korrim::TlAsyncSampleFsFileInfo> info)
                                                  { client->handleResult (info, fileId); });
}

void UpdateSampleFsDirListingAsync::updateSampleFsDirListingAsync (const DispatchEntry<UpdateSampleFsDirListingAsync>& entry,
                                                                   uint32_t directory)
{
    auto* client = entry.client;
    // The directory is returned with the listing, so a client that has moved on to another
    // directory can recognise an answer to its earlier request.
    postReadJob<Korrim::TlAsyncSampleFsDirListing> (entry, "UpdateSampleDirListing", TlAsync::dtSampleDirectoryListing, 0, directory, 0,
                                                    [client, directory] (std::shared_ptr<Korrim::TlAsyncSampleFsDirListing> listing)
                                                    { client->handleResult (listing, directory); });
}
