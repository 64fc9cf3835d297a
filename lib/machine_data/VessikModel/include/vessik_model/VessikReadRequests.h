/*
 * Binds nine record types at compile time to a data type and a decode step, so that the record
 * type alone selects what is read and how the answer is unpacked. The kit, sound, effects and CV
 * containers hand the payload to a factory that returns a shared container. The other five records
 * inherit their decoding and supply only a data type and a conversion function. A specialisation
 * must be visible before the first use that would instantiate the traits for its record.
 */
#pragma once
// The synthesizers' typed reads: the data type of each record and its conversion from the
// instrument's byte order. Every fixed-size answer is zero-padded when short and cut when long,
// so nothing reads past a payload. The listings are read as every instrument's.

#include "messagedispatchers/InterfaceHelpers.h"

#include "machine_data/TlAsyncDataHeader.h"

#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikStorageRecords.h"

#include <algorithm>

template <>
struct ReadRequestTraits<Vessik::kitStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtKit;
    static std::shared_ptr<Vessik::kitStorageContainer_t> decode (const uint8_t* data, int length)
    {
        // A negative length is clamped to 0 before the cast: converted directly to size_t, -1
        // would become the largest possible size and reach the factory as the payload's length.
        return Vessik::makeKitStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Vessik::soundStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtTrackSound;
    static std::shared_ptr<Vessik::soundStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Vessik::makeSoundStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Vessik::fxSetupStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtFxSetupRecord;
    static std::shared_ptr<Vessik::fxSetupStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Vessik::makeFxSetupStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Vessik::cvSetupStorageContainer_t>
{
    static constexpr uint8_t dataType = TlAsync::dtCvSetupRecord;
    static std::shared_ptr<Vessik::cvSetupStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Vessik::makeCvSetupStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

// The record type and its swap function have to describe the same layout, here v5 for both, so
// they change together.
template <>
struct ReadRequestTraits<Vessik::projectSettingsStorage_v5_t>
    : readrequest_detail::SwappedRecordTraits<Vessik::projectSettingsStorage_v5_t, TlAsync::dtProjectSettings,
                                              Vessik::byteSwapProjectSettingsStorage_v5>
{
};

template <>
struct ReadRequestTraits<Vessik::projectGlobalsStorage_v11_t>
    : readrequest_detail::SwappedRecordTraits<Vessik::projectGlobalsStorage_v11_t, TlAsync::dtProjectGlobals,
                                              Vessik::byteSwapProjectGlobalsStorage_v11>
{
};

template <>
struct ReadRequestTraits<Vessik::perfParamStorage_v0_t>
    : readrequest_detail::SwappedRecordTraits<Vessik::perfParamStorage_v0_t, TlAsync::dtPerformanceSetup, Vessik::byteSwapNamedModulation>
{
};

template <>
struct ReadRequestTraits<Vessik::TlAsyncKitSetupData>
    : readrequest_detail::SwappedRecordTraits<Vessik::TlAsyncKitSetupData, TlAsync::dtKitSetup, Vessik::copyNameAndFlags>
{
};

// Brings a reported setup into host order, the order in which Sound::buildSoundSetup fills the
// same struct.
template <>
struct ReadRequestTraits<Vessik::TlAsyncSoundSetupData>
    : readrequest_detail::SwappedRecordTraits<Vessik::TlAsyncSoundSetupData, TlAsync::dtSoundSetup, Vessik::byteSwapSoundSetupData>
{
};
