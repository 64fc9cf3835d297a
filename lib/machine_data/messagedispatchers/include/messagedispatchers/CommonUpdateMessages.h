#pragma once
// The update messages every device model shares: the total-recall session id and project image,
// the active kit, and the listings of the pool, the library banks and the kit names. Each names
// the record it reads, the job that reads it and the client operation that receives the result.

#include "messagedispatchers/MessageDispatcher.h"

#include "storage_common/ListingRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

template <typename T>
using RecordPtr = std::shared_ptr<const T>;

struct UpdateTotalRecallSessionIdAsync
{
    class Client
    {
    public:
        virtual void handleResult (uint32_t sessionId) = 0;
    };
    static void updateTotalRecallSessionIdAsync (const DispatchEntry<UpdateTotalRecallSessionIdAsync>& entry);
};

struct UpdateProjectFromMachineAsync
{
    class Client
    {
    public:
        virtual void handleResult (const juce::MemoryBlock& projectData) = 0;
        virtual void handleFailure() = 0;
    };
    static void updateProjectFromMachineAsync (const DispatchEntry<UpdateProjectFromMachineAsync>& entry,
                                               std::weak_ptr<juce::WaitableEvent> done);
};

struct UpdateActiveKitIndexAsync
{
    class Client
    {
    public:
        virtual void handleResult (signed char activeKit) = 0;
    };
    static void updateActiveKitIndexAsync (const DispatchEntry<UpdateActiveKitIndexAsync>& entry);
};

struct UpdateSoundPoolListingAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) = 0;
    };
    static void updateSoundPoolListingAsync (const DispatchEntry<UpdateSoundPoolListingAsync>& entry);
};

struct UpdateSoundLibraryBankListingAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) = 0;
    };
    static void updateSoundLibraryBankListingAsync (const DispatchEntry<UpdateSoundLibraryBankListingAsync>& entry, int bank);
};

struct UpdateKitNameListingAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<TlAsyncKitNameListing>& listing) = 0;
    };
    static void updateKitNameListingAsync (const DispatchEntry<UpdateKitNameListingAsync>& entry);
};
