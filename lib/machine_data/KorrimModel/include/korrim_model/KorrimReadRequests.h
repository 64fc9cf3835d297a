#pragma once
// The drum machine's typed reads: data type of each record and its conversion from the
// instrument's byte order. A payload shorter than the record is zero-padded first.

#include "messagedispatchers/InterfaceHelpers.h"

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimStorageRecords.h"

namespace Korrim
{
/** Data types of the drum machine's readable records and listings. */
enum ReadDataType : uint8_t
{
    dtSoundRecord = 4,
    dtSoundSetup = 6,
    dtFxSetup = 9,
    dtKitRecord = 13,
    dtKitSetup = 15,
    dtPerfSetup = 16,
    dtSceneSetup = 17,
    dtGlobals = 21,
    dtSettings = 24,
    dtProjectImage = 27,
    dtSampleName = 30,
    dtSampleWaveform = 31,
    dtSampleFileName = 32,
    dtSampleDirListing = 33,
    dtSoundPoolListing = 36,
    dtSoundBankListing = 38,
    dtTotalRecallSession = 40,
    dtKitNameListing = 41,
    dtActiveKit = 42,
};

namespace detail
{
template <typename T, uint8_t DT, T* (*Swap) (const T*, T*)>
struct SwappedRecordTraits
{
    static constexpr uint8_t dataType = DT;
    static std::shared_ptr<T> decode (const uint8_t* data, int length)
    {
        T device;
        readrequest_detail::copyPadded (device, data, length);
        auto out = std::make_shared<T>();
        Swap (&device, out.get());
        return out;
    }
};
} // namespace detail
} // namespace Korrim

template <>
struct ReadRequestTraits<Korrim::kitStorageContainer_t>
{
    static constexpr uint8_t dataType = Korrim::dtKitRecord;
    static std::shared_ptr<Korrim::kitStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Korrim::makeKitStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Korrim::soundStorageContainer_t>
{
    static constexpr uint8_t dataType = Korrim::dtSoundRecord;
    static std::shared_ptr<Korrim::soundStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Korrim::makeSoundStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Korrim::fxSetupStorageContainer_t>
{
    static constexpr uint8_t dataType = Korrim::dtFxSetup;
    static std::shared_ptr<Korrim::fxSetupStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Korrim::makeFxSetupStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Korrim::projectGlobalsStorage_v2_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::projectGlobalsStorage_v2_t, Korrim::dtGlobals, Korrim::byteSwapProjectGlobalsStorage_v2>
{
};

template <>
struct ReadRequestTraits<Korrim::projectSettingsStorage_v2_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::projectSettingsStorage_v2_t, Korrim::dtSettings,
                                          Korrim::byteSwapProjectSettingsStorage_v2>
{
};

template <>
struct ReadRequestTraits<Korrim::perfParamStorage_v0_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::perfParamStorage_v0_t, Korrim::dtPerfSetup, Korrim::byteSwapPerfParamStorage_v0>
{
};

template <>
struct ReadRequestTraits<Korrim::sceneStorage_v0_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::sceneStorage_v0_t, Korrim::dtSceneSetup, Korrim::byteSwapSceneStorage_v0>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncKitNameListing>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncKitNameListing, Korrim::dtKitNameListing, Korrim::byteSwapKitNameListing>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncKitSetupData>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncKitSetupData, Korrim::dtKitSetup, Korrim::byteSwapKitSetupData>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSoundSetupData>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSoundSetupData, Korrim::dtSoundSetup, Korrim::byteSwapSoundSetupData>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSoundPoolListing>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSoundPoolListing, Korrim::dtSoundPoolListing, Korrim::byteSwapSoundPoolListing>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSoundBankListing>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSoundBankListing, Korrim::dtSoundBankListing, Korrim::byteSwapSoundBankListing>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSampleFsDirListing>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSampleFsDirListing, Korrim::dtSampleDirListing, Korrim::byteSwapSampleFsDirListing>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSampleFsFileInfo>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSampleFsFileInfo, Korrim::dtSampleName, Korrim::byteSwapSampleFsFileInfo>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSampleWaveformInfo>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSampleWaveformInfo, Korrim::dtSampleWaveform, Korrim::byteSwapSampleWaveformInfo>
{
};
