#include "messagedispatchers/CommonUpdateMessages.h"

#include "messagedispatchers/InterfaceHelpers.h"

void UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (const DispatchEntry<UpdateTotalRecallSessionIdAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<uint32_t> (entry, "UpdateTotalRecallSessionId", TlAsync::dtTotalRecallSessionId, 0, 0, 0,
                           [client] (uint32_t value) { client->handleResult (value); });
}

void UpdateProjectFromMachineAsync::updateProjectFromMachineAsync (const DispatchEntry<UpdateProjectFromMachineAsync>& entry,
                                                                   std::weak_ptr<juce::WaitableEvent> done)
{
    auto* client = entry.client;
    postReadJob<std::vector<uint8_t>> (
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

void UpdateActiveKitIndexAsync::updateActiveKitIndexAsync (const DispatchEntry<UpdateActiveKitIndexAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<signed char> (entry, "UpdateActiveKitIndex", TlAsync::dtActiveKitIndex, 0, 0, 0,
                              [client] (signed char value) { client->handleResult (value); });
}

void UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (const DispatchEntry<UpdateSoundPoolListingAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<TlAsyncSoundPoolListing> (entry, "UpdateSoundPool", TlAsync::dtSoundPoolListing, 0, 0, 0,
                                          [client] (std::shared_ptr<TlAsyncSoundPoolListing> listing) { client->handleResult (listing); });
}

void UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (const DispatchEntry<UpdateSoundLibraryBankListingAsync>& entry,
                                                                             int bank)
{
    auto* client = entry.client;
    postReadJob<TlAsyncSoundBankListing> (entry, "UpdateSoundLibrary", TlAsync::dtSoundLibraryBankListing, bank, 0, 0,
                                          [client] (std::shared_ptr<TlAsyncSoundBankListing> listing) { client->handleResult (listing); });
}

void UpdateKitNameListingAsync::updateKitNameListingAsync (const DispatchEntry<UpdateKitNameListingAsync>& entry)
{
    auto* client = entry.client;
    postReadJob<TlAsyncKitNameListing> (entry, "UpdateKitNameListing", TlAsync::dtKitNameListing, 0, 0, 0,
                                        [client] (std::shared_ptr<TlAsyncKitNameListing> listing) { client->handleResult (listing); });
}
