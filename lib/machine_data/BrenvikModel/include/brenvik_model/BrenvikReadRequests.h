#pragma once

// The sampler's typed reads: the decoders of its containers and records, and the completions
// that turn a decoded answer into the record its data objects take. An answer longer than its
// record is read from its first bytes; one shorter than its record is refused with a log line
// (every version of a sampler record has the record's size, so no valid answer is shorter).

#include "messagedispatchers/InterfaceHelpers.h"

#include "brenvik_storage/BrenvikByteOrder.h"
#include "brenvik_storage/BrenvikRecords.h"

#include <functional>
#include <memory>

namespace Brenvik
{

/** The pattern settings answer: bit i mutes track i's pattern. */
struct TlAsyncPatternSettingsSetupData
{
    std::uint8_t patternMuteMask = 0;
};

namespace dataTypes
{
constexpr std::uint8_t sound = 4;
constexpr std::uint8_t soundSetup = 6;
constexpr std::uint8_t fxSetup = 9;
constexpr std::uint8_t kit = 13;
constexpr std::uint8_t kitSetup = 15;
constexpr std::uint8_t projectSettings = 24;
constexpr std::uint8_t patternSettings = 42;
} // namespace dataTypes

// Decoders: null for an answer shorter than the record (after a log line) or without bytes.
// The containers pick the converter by the big-endian version word; another version gives a
// container that holds only its version.
std::shared_ptr<soundStorageContainer_t> decodeSoundContainer (const std::uint8_t* data, int length);
std::shared_ptr<kitStorageContainer_t> decodeKitContainer (const std::uint8_t* data, int length);
std::shared_ptr<fxSetupStorageContainer_t> decodeFxSetupContainer (const std::uint8_t* data, int length);
std::shared_ptr<projectSettingsStorage_v3_t> decodeProjectSettings (const std::uint8_t* data, int length);
std::shared_ptr<TlAsyncPatternSettingsSetupData> decodePatternSettings (const std::uint8_t* data, int length);

// Completions of the update jobs: each calls its client only with a record that was read.
using SoundDelivery = std::function<void (int track, std::shared_ptr<SoundRecord>)>;
using KitDelivery = std::function<void (std::shared_ptr<KitRecord>)>;
using FxDelivery = std::function<void (std::shared_ptr<FxRecord>)>;
using SettingsDelivery = std::function<void (std::shared_ptr<SettingsRecord>)>;

/** "UpdateSound": a container of any version but 0 prints "Not fully upgraded! (missing code?)". */
bool completeUpdateSound (const std::shared_ptr<soundStorageContainer_t>& value, int track, const SoundDelivery& deliver);
/** "UpdateKit": upgraded to version 5 in place, then read. */
bool completeUpdateKit (const std::shared_ptr<kitStorageContainer_t>& value, const KitDelivery& deliver);
/** "UpdateFxSetup": upgraded to version 2 in place, then read. */
bool completeUpdateFxSetup (const std::shared_ptr<fxSetupStorageContainer_t>& value, const FxDelivery& deliver);
/** "UpdateSettings": read (only version 3 is taken). */
bool completeUpdateSettings (const std::shared_ptr<projectSettingsStorage_v3_t>& value, const SettingsDelivery& deliver);

/** The pass-through completions ("UpdatePatternSettings", "UpdateKitSetup", "UpdateSoundSetup",
    listings): the decoded value as it is. */
template <typename T>
bool completePassThrough (const std::shared_ptr<T>& value, const std::function<void (std::shared_ptr<T>)>& deliver)
{
    if (value == nullptr || !deliver)
        return false;
    deliver (value);
    return true;
}

} // namespace Brenvik

template <>
struct ReadRequestTraits<Brenvik::soundStorageContainer_t>
{
    static constexpr uint8_t dataType = Brenvik::dataTypes::sound;
    static std::shared_ptr<Brenvik::soundStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Brenvik::decodeSoundContainer (data, length);
    }
};

template <>
struct ReadRequestTraits<Brenvik::kitStorageContainer_t>
{
    static constexpr uint8_t dataType = Brenvik::dataTypes::kit;
    static std::shared_ptr<Brenvik::kitStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Brenvik::decodeKitContainer (data, length);
    }
};

template <>
struct ReadRequestTraits<Brenvik::fxSetupStorageContainer_t>
{
    static constexpr uint8_t dataType = Brenvik::dataTypes::fxSetup;
    static std::shared_ptr<Brenvik::fxSetupStorageContainer_t> decode (const uint8_t* data, int length)
    {
        return Brenvik::decodeFxSetupContainer (data, length);
    }
};

template <>
struct ReadRequestTraits<Brenvik::projectSettingsStorage_v3_t>
{
    static constexpr uint8_t dataType = Brenvik::dataTypes::projectSettings;
    static std::shared_ptr<Brenvik::projectSettingsStorage_v3_t> decode (const uint8_t* data, int length)
    {
        return Brenvik::decodeProjectSettings (data, length);
    }
};

template <>
struct ReadRequestTraits<Brenvik::TlAsyncPatternSettingsSetupData>
{
    static constexpr uint8_t dataType = Brenvik::dataTypes::patternSettings;
    static std::shared_ptr<Brenvik::TlAsyncPatternSettingsSetupData> decode (const uint8_t* data, int length)
    {
        return Brenvik::decodePatternSettings (data, length);
    }
};

template <>
struct ReadRequestTraits<Brenvik::TlAsyncSoundSetupData>
    : readrequest_detail::SwappedRecordTraits<Brenvik::TlAsyncSoundSetupData, Brenvik::dataTypes::soundSetup,
                                              Brenvik::byteSwapSoundSetupData>
{
};

template <>
struct ReadRequestTraits<Brenvik::TlAsyncKitSetupData>
    : readrequest_detail::SwappedRecordTraits<Brenvik::TlAsyncKitSetupData, Brenvik::dataTypes::kitSetup, Brenvik::byteSwapKitSetupData>
{
};
