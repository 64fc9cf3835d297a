#pragma once
// The sampling drum machine's own update messages: each names one record of the instrument, the job
// that reads it and the client operation that receives the result. The project, session, pool,
// bank listing and sample messages are every instrument's.

#include "brenvik_model/BrenvikReadRequests.h"

#include "messagedispatchers/CommonUpdateMessages.h"
#include "messagedispatchers/KorrimUpdateMessages.h"
#include "messagedispatchers/MessageDispatcher.h"

#include <cstdint>

namespace Brenvik
{

struct UpdateKitAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<KitRecord>& kit) = 0;
    };
    /** "UpdateKit": data type 13, index 0. */
    static void updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry);
};

struct UpdateSoundAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<SoundRecord>& sound, int track) = 0;
    };
    /** "UpdateSound": data type 4, index track, payload {track, 0}. */
    static void updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track);
};

struct UpdateKitSetupAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<TlAsyncKitSetupData>& setup) = 0;
    };
    /** "UpdateKitSetup": data type 15. */
    static void updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry);
};

struct UpdateSoundSetupAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track) = 0;
    };
    /** "UpdateSoundSetup": data type 6, index track, payload {track, 0}. */
    static void updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track);
};

struct UpdateFxSetupAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<FxRecord>& fx) = 0;
    };
    /** "UpdateFxSetup": data type 9, index 16, payload {16, 0}. */
    static void updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry);
};

struct UpdateSettingsAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<SettingsRecord>& settings) = 0;
    };
    /** "UpdateSettings": data type 24. */
    static void updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry);
};

struct UpdatePatternSettingsSetupAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const RecordPtr<TlAsyncPatternSettingsSetupData>& patternSettings) = 0;
    };
    /** "UpdatePatternSettings": data type 42. */
    static void updatePatternSettingsAsync (const DispatchEntry<UpdatePatternSettingsSetupAsync>& entry);
};

/** The sampler's fifteen message types, in the order of the interface's client bases. */
using BrenvikMessageDispatcher =
    MessageDispatcher<::UpdateProjectFromMachineAsync, ::UpdateTotalRecallSessionIdAsync, UpdateKitAsync, UpdateSoundAsync,
                      UpdateKitSetupAsync, UpdateSoundSetupAsync, UpdateFxSetupAsync, UpdateSettingsAsync, UpdatePatternSettingsSetupAsync,
                      ::UpdateSoundPoolListingAsync, ::UpdateSoundLibraryBankListingAsync, ::UpdateSampleFsSampleNameAsync,
                      ::UpdateSampleFsSampleWaveformAsync, ::UpdateSampleFsFileNameAsync, ::UpdateSampleFsDirListingAsync>;

} // namespace Brenvik
