#pragma once
// The drum machine's update messages: each names one record of the instrument, the job that
// reads it and the client operation that receives the result.

#include "messagedispatchers/CommonUpdateMessages.h"
#include "messagedispatchers/MessageDispatcher.h"

#include "korrim_storage/KorrimStorageRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

namespace Korrim
{
using PerfSceneEntries = std::array<perfSceneEntry_t, numPerfSceneEntries>;
}

struct UpdateKitAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::kitParams_t>& kit) = 0;
    };
    static void updateKitAsync (const DispatchEntry<UpdateKitAsync>& entry);
};

struct UpdateSoundAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::soundParams_t>& sound, int track) = 0;
    };
    static void updateSoundAsync (const DispatchEntry<UpdateSoundAsync>& entry, int track);
};

struct UpdateKitSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::TlAsyncKitSetupData>& setup) = 0;
    };
    static void updateKitSetupAsync (const DispatchEntry<UpdateKitSetupAsync>& entry);
};

struct UpdatePerfSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::PerfSceneEntries>& entries, int index) = 0;
    };
    static void updatePerfSetupAsync (const DispatchEntry<UpdatePerfSetupAsync>& entry, int index);
};

struct UpdateSceneSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::PerfSceneEntries>& entries) = 0;
    };
    static void updateSceneSetupAsync (const DispatchEntry<UpdateSceneSetupAsync>& entry);
};

struct UpdateSoundSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::TlAsyncSoundSetupData>& setup, int track) = 0;
    };
    static void updateSoundSetupAsync (const DispatchEntry<UpdateSoundSetupAsync>& entry, int track);
};

struct UpdateFxSetupAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::fxParams_t>& fx) = 0;
    };
    static void updateFxSetupAsync (const DispatchEntry<UpdateFxSetupAsync>& entry);
};

struct UpdateSettingsAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::projectSettings_t>& settings) = 0;
    };
    static void updateSettingsAsync (const DispatchEntry<UpdateSettingsAsync>& entry);
};

struct UpdateGlobalsAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::projectGlobals_t>& globals) = 0;
    };
    static void updateGlobalsAsync (const DispatchEntry<UpdateGlobalsAsync>& entry);
};

struct UpdateSampleFsSampleNameAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::TlAsyncSampleFsFileInfo>& info, uint32_t fileHash, uint32_t fileSize) = 0;
    };
    static void updateSampleFsSampleNameAsync (const DispatchEntry<UpdateSampleFsSampleNameAsync>& entry, uint32_t fileHash,
                                               uint32_t fileSize);
};

struct UpdateSampleFsSampleWaveformAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::TlAsyncSampleWaveformInfo>& waveform) = 0;
    };
    static void updateSampleFsSampleWaveformAsync (const DispatchEntry<UpdateSampleFsSampleWaveformAsync>& entry, uint32_t fileHash,
                                                   uint32_t fileSize);
};

struct UpdateSampleFsFileNameAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::TlAsyncSampleFsFileInfo>& info, uint32_t fileId) = 0;
    };
    static void updateSampleFsFileNameAsync (const DispatchEntry<UpdateSampleFsFileNameAsync>& entry, uint32_t fileId);
};

struct UpdateSampleFsDirListingAsync
{
    class Client
    {
    public:
        virtual void handleResult (const RecordPtr<Korrim::TlAsyncSampleFsDirListing>& listing, uint32_t directory) = 0;
    };
    static void updateSampleFsDirListingAsync (const DispatchEntry<UpdateSampleFsDirListingAsync>& entry, uint32_t directory);
};

/** The dispatcher of the drum machine's interface, over its nineteen message types. */
using KorrimMessageDispatcher =
    MessageDispatcher<UpdateTotalRecallSessionIdAsync, UpdateProjectFromMachineAsync, UpdateKitAsync, UpdateActiveKitIndexAsync,
                      UpdateSoundAsync, UpdateKitSetupAsync, UpdatePerfSetupAsync, UpdateSceneSetupAsync, UpdateSoundSetupAsync,
                      UpdateFxSetupAsync, UpdateSettingsAsync, UpdateGlobalsAsync, UpdateSoundPoolListingAsync,
                      UpdateSoundLibraryBankListingAsync, UpdateKitNameListingAsync, UpdateSampleFsSampleNameAsync,
                      UpdateSampleFsSampleWaveformAsync, UpdateSampleFsFileNameAsync, UpdateSampleFsDirListingAsync>;
