/*
 * Posts the jobs that read the preset, the settings and the preset list, and passes the decoded
 * answers on to the client named in the dispatch entry. The preset is unpacked and checked here,
 * the settings go through a Serializer made for the client, and the list is handed over as
 * decoded.
 */
#include "ardelon_model/ArdelonUpdateMessages.h"

#include "ardelon_model/ArdelonReadRequests.h"

#include "zandorix/ZandorixLogger.h"

namespace Ardelon
{

void updatePresetAsync (const DispatchEntry<UpdatePresetAsync>& entry)
{
    // The pointer is copied out because the job may run after the entry, often a temporary, is
    // gone. The client itself has to outlive the job.
    auto* client = entry.client;
    postReadJob<Preset_storage_container> (entry, "UpdatePreset", TlAsync::dtArdelonPreset, 0, 0, 0,
                                           [client] (std::shared_ptr<Preset_storage_container> container)
                                           {
                                               preset_t preset {};
                                               const int code = Serializer::readPreset (preset, *container);
                                               // Any code other than storageSound ends the update
                                               // here, so the client keeps the preset it had.
                                               if (code != storageSound)
                                               {
                                                   TL_LOG_ERROR ("Preset from the instrument dropped, check code {}", code);
                                                   return;
                                               }
                                               client->handleResult (preset);
                                           });
}

void updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<Settings_storage_container> (entry, "UpdateSettings", TlAsync::dtArdelonSettings, 0, 0, 0,
                                             [client] (std::shared_ptr<Settings_storage_container> container)
                                             {
                                                 if (const int code = Serializer::testSettings (*container); code != storageSound)
                                                     TL_LOG_ERROR ("Settings from the instrument dropped, check code {}", code);
                                                 Serializer (client).readSettingsContainer (container);
                                             });
}

void updatePresetListAsync (const DispatchEntry<UpdatePresetListAsync>& entry)
{
    // The list passes no check code. Names missing from a short answer arrive as zero bytes and so
    // become empty names.
    auto* client = entry.client;
    postReadJob<TlAsyncPresetList> (entry, "UpdatePresetList", TlAsync::dtArdelonPresetList, 0, 0, 0,
                                    [client] (std::shared_ptr<TlAsyncPresetList> list) { client->handleResult (*list); });
}

} // namespace Ardelon
