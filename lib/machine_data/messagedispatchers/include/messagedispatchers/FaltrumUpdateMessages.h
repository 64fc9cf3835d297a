#pragma once
// The FM synthesizer's update messages: each names one record of the instrument, the job that
// reads it and the client operation that receives the decoded result. The project image, the
// session id and the two listings are the messages every instrument shares.

#include "messagedispatchers/CommonUpdateMessages.h"
#include "messagedispatchers/MessageDispatcher.h"

#include "faltrum_storage/FaltrumDecodedRecords.h"
#include "faltrum_storage/FaltrumStorageRecords.h"

namespace Faltrum
{
struct TlAsyncSoundSetupData;

using ::UpdateProjectFromMachineAsync;
using ::UpdateSoundLibraryBankListingAsync;
using ::UpdateSoundPoolListingAsync;
using ::UpdateTotalRecallSessionIdAsync;

struct UpdateKitAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onKitReceived (const kit_t& kit) = 0;
    };
    /** The job "UpdateKit". */
    static void updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry);
};

struct UpdateSoundAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onSoundReceived (int track, const sound_t& sound) = 0;
    };
    /** The job "UpdateSound" for one track. */
    static void updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track);
};

struct UpdateSoundSetupAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onSoundSetupReceived (const TlAsyncSoundSetupData& setup) = 0;
    };
    /** The job "UpdateSoundSetup" for one track. */
    static void updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track);
};

struct UpdateFxSetupAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onFxSetupReceived (const fxParams_t& fx) = 0;
    };
    /** The job "UpdateFxSetup". */
    static void updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry);
};

struct UpdateSettingsAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onSettingsReceived (const projectSettings_t& settings) = 0;
    };
    /** The job "UpdateSettings". */
    static void updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry);
};

struct UpdateKitVoiceConfigAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onKitVoiceConfigReceived (const kitVoiceConfigStorage_t& config) = 0;
    };
    /** The job "UpdateKitSetup". */
    static void updateKitVoiceConfigAsync (const DispatchEntry<UpdateKitVoiceConfigAsync>& entry);
};

/** The dispatcher of the FM synthesizer's interface, over its ten message types. */
using FaltrumMessageDispatcher =
    MessageDispatcher<UpdateProjectFromMachineAsync, UpdateTotalRecallSessionIdAsync, UpdateKitAsync, UpdateSoundAsync,
                      UpdateSoundSetupAsync, UpdateFxSetupAsync, UpdateSettingsAsync, UpdateSoundPoolListingAsync,
                      UpdateSoundLibraryBankListingAsync, UpdateKitVoiceConfigAsync>;

} // namespace Faltrum
