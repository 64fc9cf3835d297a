/*
 * Ties each record type to the data type a read asks for and to the function that turns the reply
 * bytes into a shared record. The choice is made at compile time from the record type alone. Kit,
 * sound and effect records go through container functions that take the raw bytes and their
 * length, while the others hand a data type and a swap function to a common base. A new
 * specialisation must appear before the first use of the trait with its type.
 */
#pragma once
// The drum machine's typed reads: data type of each record and its conversion from the
// instrument's byte order. A payload shorter than the record is zero-padded first. The listings
// are read as every instrument's (InterfaceHelpers.h).

#include "messagedispatchers/InterfaceHelpers.h"

#include "machine_data/TlAsyncDataHeader.h"

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimStorageRecords.h"

namespace Korrim
{
namespace detail
{
using readrequest_detail::SwappedRecordTraits;
} // namespace detail
} // namespace Korrim

template <>
struct ReadRequestTraits<Korrim::kitStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtKit;
    static std::shared_ptr<Korrim::kitStorageContainer_t> decode (const uint8_t* data, int length)
    {
        // The clamp has to come before the cast: a length of -1 cast straight to size_t would
        // become the largest possible size, but here it arrives as 0.
        return Korrim::makeKitStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

// Only bytes and a length come in, so the track has to travel beside the record, as
// KorrimInterface::handleResult takes it.
template <>
struct ReadRequestTraits<Korrim::soundStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtTrackSound;
    static std::shared_ptr<Korrim::soundStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Korrim::makeSoundStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Korrim::fxSetupStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtFxSetupRecord;
    static std::shared_ptr<Korrim::fxSetupStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Korrim::makeFxSetupStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

// The swap function must belong to the same record type. On a little-endian host, a big-endian
// 16-bit 1300 (0x0514) left unswapped would read as 5125 (0x1405).
template <>
struct ReadRequestTraits<Korrim::projectGlobalsStorage_v2_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::projectGlobalsStorage_v2_t, TlAsync::dtProjectGlobals,
                                          Korrim::byteSwapProjectGlobalsStorage_v2>
{
};

template <>
struct ReadRequestTraits<Korrim::projectSettingsStorage_v2_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::projectSettingsStorage_v2_t, TlAsync::dtProjectSettings,
                                          Korrim::byteSwapProjectSettingsStorage_v2>
{
};

template <>
struct ReadRequestTraits<Korrim::perfParamStorage_v0_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::perfParamStorage_v0_t, TlAsync::dtPerformanceSetup, Korrim::byteSwapPerfParamStorage_v0>
{
};

// Must stay a distinct type from the performance record, since the type alone selects the data
// type.
template <>
struct ReadRequestTraits<Korrim::sceneStorage_v0_t>
    : Korrim::detail::SwappedRecordTraits<Korrim::sceneStorage_v0_t, TlAsync::dtSceneSetup, Korrim::byteSwapSceneStorage_v0>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncKitSetupData>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncKitSetupData, TlAsync::dtKitSetup, Korrim::byteSwapKitSetupData>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSoundSetupData>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSoundSetupData, TlAsync::dtSoundSetup, Korrim::byteSwapSoundSetupData>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSampleFsDirListing>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSampleFsDirListing, TlAsync::dtSampleDirectoryListing,
                                          Korrim::byteSwapSampleFsDirListing>
{
};

template <>
struct ReadRequestTraits<Korrim::TlAsyncSampleFsFileInfo>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSampleFsFileInfo, TlAsync::dtSampleFileInfo, Korrim::byteSwapSampleFsFileInfo>
{
};

// SampleWaveformCache::setWaveform expects the sample id in host order, so the header has to be
// swapped before it gets there.
template <>
struct ReadRequestTraits<Korrim::TlAsyncSampleWaveformInfo>
    : Korrim::detail::SwappedRecordTraits<Korrim::TlAsyncSampleWaveformInfo, TlAsync::dtSampleWaveformOverview,
                                          Korrim::byteSwapSampleWaveformInfo>
{
};
