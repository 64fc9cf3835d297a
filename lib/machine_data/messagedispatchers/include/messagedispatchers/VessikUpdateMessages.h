#pragma once
// The synthesizers' update messages: each names one record of the instrument, the job that reads
// it and the client operation that receives the result, already upgraded and checked.

#include "messagedispatchers/CommonUpdateMessages.h"
#include "messagedispatchers/MessageDispatcher.h"

#include "vessik_storage/VessikSerializer.h"

#include <cstdint>

namespace Vessik
{
/** The read arguments of the effect and CV setups: the tracks of those objects. */
constexpr int fxSetupTrack = 4;
constexpr int cvSetupTrack = 5;

struct UpdateKitAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<kit_t>& kit) = 0;
    };
    static void updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry);
};

struct UpdateSoundAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<sound_t>& sound, int track) = 0;
    };
    static void updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track);
};

struct UpdateKitSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<TlAsyncKitSetupData>& setup) = 0;
    };
    static void updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry);
};

struct UpdatePerfSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<perfParam_t>& macro, int index) = 0;
    };
    static void updatePerfSetupAsync (const DispatchEntry<UpdatePerfSetupAsync>& entry, int index);
};

struct UpdateSoundSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track) = 0;
    };
    static void updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track);
};

struct UpdateFxSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<fxSetup_t>& fx) = 0;
    };
    static void updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry);
};

struct UpdateCvSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<cvSetup_t>& cv) = 0;
    };
    static void updateCvSetupAsync (const DispatchEntry<UpdateCvSetupAsync>& entry);
};

struct UpdateSettingsAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<projectSettings_t>& settings) = 0;
    };
    static void updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry);
};

struct UpdateGlobalsAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<projectGlobals_t>& globals) = 0;
    };
    static void updateGlobalsAsync (const DispatchEntry<UpdateGlobalsAsync>& entry);
};

/** The dispatcher of the synthesizers' interface, over its fifteen message types. */
using VessikMessageDispatcher =
    MessageDispatcher<UpdateTotalRecallSessionIdAsync, UpdateProjectFromMachineAsync, UpdateKitNameListingAsync, UpdateKitAsync,
                      UpdateActiveKitIndexAsync, UpdateSoundAsync, UpdateKitSetupAsync, UpdatePerfSetupAsync, UpdateSoundSetupAsync,
                      UpdateFxSetupAsync, UpdateCvSetupAsync, UpdateSettingsAsync, UpdateGlobalsAsync, UpdateSoundPoolListingAsync,
                      UpdateSoundLibraryBankListingAsync>;
} // namespace Vessik
