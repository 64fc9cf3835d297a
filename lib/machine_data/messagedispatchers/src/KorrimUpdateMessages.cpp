#include "messagedispatchers/KorrimUpdateMessages.h"

#include "messagedispatchers/InterfaceHelpers.h"

#include "korrim_model/KorrimReadRequests.h"
#include "korrim_storage/KorrimSerializer.h"

#include "ipc/JobExecutor.h"

#include <cstdio>
#include <cstring>

namespace
{
template <typename T, typename M, typename OnResult>
void post (const DispatchEntry<M>& entry, const char* name, uint8_t dataType, int32_t argument, uint32_t first, uint32_t second,
           OnResult onResult, std::function<void()> onFailure = {})
{
    if (entry.executor == nullptr || entry.client == nullptr)
        return;
    auto* worker = entry.worker;
    std::function<void (ReadResultArg<T>)> resultFunction = std::move (onResult);
    // A job refused at shutdown is simply not run.
    entry.executor->addJob (name, [=] (juce::ThreadPoolJob* job)
                            { startReadRequestHelper<T> (job, worker, first, second, dataType, argument, resultFunction, onFailure); });
}

template <typename T>
std::shared_ptr<T> zeroed()
{
    auto out = std::make_shared<T>();
    std::memset (out.get(), 0, sizeof (T));
    return out;
}

} // namespace

void UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (const DispatchEntry<UpdateTotalRecallSessionIdAsync>& entry)
{
    auto* client = entry.client;
    post<uint32_t> (entry, "UpdateTotalRecallSessionId", TlAsync::dtTotalRecallSessionId, 0, 0, 0,
                    [client] (uint32_t value) { client->handleResult (value); });
}

void UpdateProjectFromMachineAsync::updateProjectFromMachineAsync (const DispatchEntry<UpdateProjectFromMachineAsync>& entry,
                                                                   std::weak_ptr<juce::WaitableEvent> done)
{
    auto* client = entry.client;
    post<std::vector<uint8_t>> (
        entry, "UpdateProject", TlAsync::dtTotalRecallImage, 0, 0, 0,
        [client, done] (std::vector<uint8_t> image)
        {
            if (image.empty())
            {
                client->handleFailure();
                return;
            }
            TL_LOG_DEBUG ("Machine zazoz uzaver image received! Size={}", image.size());
            client->handleResult (juce::MemoryBlock (image.data(), image.size()));
            if (auto event = done.lock())
                event->signal();
        },
        [client] { client->handleFailure(); });
}

void UpdateKitAsync::updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry)
{
    auto* client = entry.client;
    post<Korrim::kitStorageContainer_t> (entry, "UpdateKit", TlAsync::dtKit, 0, 0, 0,
                                         [client] (std::shared_ptr<Korrim::kitStorageContainer_t> container)
                                         {
                                             if (!Korrim::Serializer::upgradeKit (container.get()))
                                                 return;
                                             auto kit = zeroed<Korrim::kitParams_t>();
                                             if (!Korrim::Serializer::readKit (kit.get(), &container->v5))
                                                 return;
                                             client->handleResult (kit);
                                         });
}

void UpdateActiveKitIndexAsync::updateActiveKitIndexAsync (const DispatchEntry<UpdateActiveKitIndexAsync>& entry)
{
    auto* client = entry.client;
    post<signed char> (entry, "UpdateActiveKitIndex", TlAsync::dtActiveKitIndex, 0, 0, 0,
                       [client] (signed char value) { client->handleResult (value); });
}

void UpdateSoundAsync::updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track)
{
    auto* client = entry.client;
    post<Korrim::soundStorageContainer_t> (entry, "UpdateSound", TlAsync::dtTrackSound, track, static_cast<uint32_t> (track), 0,
                                           [client, track] (std::shared_ptr<Korrim::soundStorageContainer_t> container)
                                           {
                                               if (!Korrim::Serializer::upgradeSound (container.get()))
                                                   return;
                                               auto sound = zeroed<Korrim::soundParams_t>();
                                               if (!Korrim::Serializer::readSound (sound.get(), &container->v3))
                                                   return;
                                               client->handleResult (sound, track);
                                           });
}

void UpdateKitSetupAsync::updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncKitSetupData> (entry, "UpdateKitSetup", TlAsync::dtKitSetup, 0, 0, 0,
                                       [client] (std::shared_ptr<Korrim::TlAsyncKitSetupData> setup) { client->handleResult (setup); });
}

void UpdatePerfSetupAsync::updatePerfSetupAsync (const DispatchEntry<UpdatePerfSetupAsync>& entry, int index)
{
    auto* client = entry.client;
    post<Korrim::perfParamStorage_v0_t> (entry, "UpdatePerfSetup", TlAsync::dtPerformanceSetup, index, 0, 0,
                                         [client, index] (std::shared_ptr<Korrim::perfParamStorage_v0_t> record)
                                         {
                                             auto entries = zeroed<Korrim::PerfSceneEntries>();
                                             if (!Korrim::convertPerformanceEntries (entries->data(), record.get()))
                                                 return;
                                             client->handleResult (entries, index);
                                         });
}

void UpdateSceneSetupAsync::updateSceneSetupAsync (const DispatchEntry<UpdateSceneSetupAsync>& entry)
{
    auto* client = entry.client;
    post<Korrim::sceneStorage_v0_t> (entry, "UpdateSceneSetup", TlAsync::dtSceneSetup, 0, 0, 0,
                                     [client] (std::shared_ptr<Korrim::sceneStorage_v0_t> record)
                                     {
                                         auto entries = zeroed<Korrim::PerfSceneEntries>();
                                         if (!Korrim::convertSceneEntries (entries->data(), record.get()))
                                             return;
                                         client->handleResult (entries);
                                     });
}

void UpdateSoundSetupAsync::updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSoundSetupData> (entry, "UpdateSoundSetup", TlAsync::dtSoundSetup, track, static_cast<uint32_t> (track), 0,
                                         [client, track] (std::shared_ptr<Korrim::TlAsyncSoundSetupData> setup)
                                         { client->handleResult (setup, track); });
}

void UpdateFxSetupAsync::updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry)
{
    auto* client = entry.client;
    post<Korrim::fxSetupStorageContainer_t> (entry, "UpdateFxSetup", TlAsync::dtFxSetupRecord, Korrim::fxTrack, Korrim::fxTrack, 0,
                                             [client] (std::shared_ptr<Korrim::fxSetupStorageContainer_t> container)
                                             {
                                                 if (container->v0.version != 0)
                                                 {
                                                     std::printf ("Not fully upgraded! (missing code?)\n");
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
    post<Korrim::projectSettingsStorage_v2_t> (entry, "UpdateSettings", TlAsync::dtProjectSettings, 0, 0, 0,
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
    post<Korrim::projectGlobalsStorage_v2_t> (entry, "UpdateGlobals", TlAsync::dtProjectGlobals, 0, 0, 0,
                                              [client] (std::shared_ptr<Korrim::projectGlobalsStorage_v2_t> record)
                                              {
                                                  auto globals = zeroed<Korrim::projectGlobals_t>();
                                                  if (!Korrim::Serializer::readGlobals (globals.get(), record.get()))
                                                      return;
                                                  client->handleResult (globals);
                                              });
}

void UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (const DispatchEntry<UpdateSoundPoolListingAsync>& entry)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSoundPoolListing> (entry, "UpdateSoundPool", TlAsync::dtSoundPoolListing, 0, 0, 0,
                                           [client] (std::shared_ptr<Korrim::TlAsyncSoundPoolListing> listing)
                                           { client->handleResult (listing); });
}

void UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (const DispatchEntry<UpdateSoundLibraryBankListingAsync>& entry,
                                                                             int bank)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSoundBankListing> (entry, "UpdateSoundLibrary", TlAsync::dtSoundLibraryBankListing, bank, 0, 0,
                                           [client] (std::shared_ptr<Korrim::TlAsyncSoundBankListing> listing)
                                           { client->handleResult (listing); });
}

void UpdateKitNameListingAsync::updateKitNameListingAsync (const DispatchEntry<UpdateKitNameListingAsync>& entry)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncKitNameListing> (entry, "UpdateKitNameListing", TlAsync::dtKitNameListing, 0, 0, 0,
                                         [client] (std::shared_ptr<Korrim::TlAsyncKitNameListing> listing)
                                         { client->handleResult (listing); });
}

void UpdateSampleFsSampleNameAsync::updateSampleFsSampleNameAsync (const DispatchEntry<UpdateSampleFsSampleNameAsync>& entry,
                                                                   uint32_t fileHash, uint32_t fileSize)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSampleFsFileInfo> (entry, "UpdateSampleName", TlAsync::dtSampleFileInfo, 0, fileHash, fileSize,
                                           [client, fileHash, fileSize] (std::shared_ptr<Korrim::TlAsyncSampleFsFileInfo> info)
                                           { client->handleResult (info, fileHash, fileSize); });
}

void UpdateSampleFsSampleWaveformAsync::updateSampleFsSampleWaveformAsync (const DispatchEntry<UpdateSampleFsSampleWaveformAsync>& entry,
                                                                           uint32_t fileHash, uint32_t fileSize)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSampleWaveformInfo> (entry, "UpdateSampleWaveform", TlAsync::dtSampleWaveformOverview, 0, fileHash, fileSize,
                                             [client] (std::shared_ptr<Korrim::TlAsyncSampleWaveformInfo> waveform)
                                             { client->handleResult (waveform); });
}

void UpdateSampleFsFileNameAsync::updateSampleFsFileNameAsync (const DispatchEntry<UpdateSampleFsFileNameAsync>& entry, uint32_t fileId)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSampleFsFileInfo> (entry, "UpdateSampleFilename", TlAsync::dtSampleFileInfo2, 0, fileId, 0,
                                           [client, fileId] (std::shared_ptr<Korrim::TlAsyncSampleFsFileInfo> info)
                                           { client->handleResult (info, fileId); });
}

void UpdateSampleFsDirListingAsync::updateSampleFsDirListingAsync (const DispatchEntry<UpdateSampleFsDirListingAsync>& entry,
                                                                   uint32_t directory)
{
    auto* client = entry.client;
    post<Korrim::TlAsyncSampleFsDirListing> (entry, "UpdateSampleDirListing", TlAsync::dtSampleDirectoryListing, 0, directory, 0,
                                             [client, directory] (std::shared_ptr<Korrim::TlAsyncSampleFsDirListing> listing)
                                             { client->handleResult (listing, directory); });
}
