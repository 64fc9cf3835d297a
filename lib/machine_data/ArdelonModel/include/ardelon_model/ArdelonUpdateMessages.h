#pragma once
// The effects processor's update messages: each names one record, the job that reads it and the
// client operation that receives the result.

#include "ardelon_storage/ArdelonSerializer.h"
#include "ardelon_storage/ArdelonStorageRecords.h"

#include "messagedispatchers/MessageDispatcher.h"

namespace Ardelon
{

struct UpdatePresetAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const preset_t& preset) = 0;
    };
};

struct UpdatePresetListAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const TlAsyncPresetList& list) = 0;
    };
};

using ArdelonMessageDispatcher = MessageDispatcher<UpdatePresetAsync, UpdateSettingsAsync, UpdatePresetListAsync>;

/** The jobs "UpdatePreset", "UpdateSettings" and "UpdatePresetList". */
void updatePresetAsync (const DispatchEntry<UpdatePresetAsync>& entry);
void updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry);
void updatePresetListAsync (const DispatchEntry<UpdatePresetListAsync>& entry);

} // namespace Ardelon
