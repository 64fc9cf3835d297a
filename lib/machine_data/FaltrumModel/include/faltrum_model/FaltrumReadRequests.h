#pragma once
// The FM synthesizer's typed reads: the data type of each record and how its answer becomes a
// host-order container. A payload shorter than the container is zero-padded before the version
// dispatch, a longer one is cut; an answer shorter than the layout its own version word names is
// marked incomplete and dropped by its job. The pool and bank listings, the session id and the
// project image are read as every instrument's (InterfaceHelpers.h).

#include "messagedispatchers/InterfaceHelpers.h"

#include "faltrum_model/Sound.h"
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumStorageRecords.h"
#include "machine_data/AsyncIoProcessor.h"
#include "machine_data/TlAsyncChannelTransport.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Faltrum
{
/** A host-order container as received; `complete` is false when the answer was shorter than the
    layout of its version. */
template <typename C>
struct Received
{
    C container;
    std::size_t length = 0;
    bool complete = true;
};

/** Bytes a kit of a version holds (0 for a version that does not exist). */
inline std::size_t kitUsedBytes (std::uint32_t version)
{
    static constexpr std::size_t used[] = { 1268, 1978, 1982, 2187, 2187, 2187, 2298, 2298 };
    return version <= newestKitVersion ? used[version] : 0;
}

/** Bytes the fields of the project settings fill (the rest of the record is reserved). */
constexpr std::size_t settingsUsedBytes = 11687;

/** Bytes an effect setup of a version holds. */
inline std::size_t fxSetupUsedBytes (std::uint32_t version) { return version <= 1 ? sizeof (fxSetupStorageContainer_t) : 0; }

namespace readdetail
{
template <typename C>
std::shared_ptr<Received<C>> received (std::unique_ptr<C> container, std::size_t length, std::uint32_t version, std::size_t needed,
                                       const char* what)
{
    auto out = std::make_shared<Received<C>>();
    std::memcpy (&out->container, container.get(), sizeof (C));
    out->length = length;
    out->complete = length >= needed;
    if (!out->complete)
        TL_LOG_WARN ("{} of version {} answered with {} bytes, {} expected; dropped", what, version, length, needed);
    return out;
}

inline std::size_t lengthOf (int length) { return static_cast<std::size_t> (std::max (0, length)); }
} // namespace readdetail

/** The header-only command of this build: command 66 (remove) with a data type and argument. */
inline bool sendCommand (TlAsyncChannelTransport::Transmitter& transmitter, std::uint32_t seqNr, std::uint8_t dataType,
                         std::uint16_t argument)
{
    return transmitter.sendCommand (seqNr, TlAsync::cmdClear, dataType, argument);
}
} // namespace Faltrum

/** A track's sound (data type 4, the track as argument, payload {track, 0}). */
template <>
struct ReadRequestTraits<Faltrum::Received<Faltrum::soundStorageContainer_t>>
{
    static constexpr uint8_t dataType = TlAsync::dtTrackSound;
    static std::shared_ptr<Faltrum::Received<Faltrum::soundStorageContainer_t>> decode (const uint8_t* data, int length)
    {
        const auto n = Faltrum::readdetail::lengthOf (length);
        auto c = Faltrum::makeSoundStorageContainer (data, n);
        const auto version = c->header.version;
        return Faltrum::readdetail::received (std::move (c), n, version, Faltrum::soundSize (version), "Sound");
    }
};

/** The effect setup (data type 9, argument 8, payload {8, 0}). */
template <>
struct ReadRequestTraits<Faltrum::Received<Faltrum::fxSetupStorageContainer_t>>
{
    static constexpr uint8_t dataType = TlAsync::dtFxSetupRecord;
    static std::shared_ptr<Faltrum::Received<Faltrum::fxSetupStorageContainer_t>> decode (const uint8_t* data, int length)
    {
        const auto n = Faltrum::readdetail::lengthOf (length);
        auto c = Faltrum::makeFxSetupStorageContainer (data, n);
        const auto version = c->version;
        return Faltrum::readdetail::received (std::move (c), n, version, Faltrum::fxSetupUsedBytes (version), "Effect setup");
    }
};

/** The kit (data type 13, payload {0, 0}); only the first 2560 bytes are read. */
template <>
struct ReadRequestTraits<Faltrum::Received<Faltrum::kitStorageContainer_t>>
{
    static constexpr uint8_t dataType = TlAsync::dtKit;
    static std::shared_ptr<Faltrum::Received<Faltrum::kitStorageContainer_t>> decode (const uint8_t* data, int length)
    {
        const auto n = Faltrum::readdetail::lengthOf (length);
        auto c = Faltrum::makeKitStorageContainer (data, n);
        const auto version = c->version;
        return Faltrum::readdetail::received (std::move (c), n, version, Faltrum::kitUsedBytes (version), "Kit");
    }
};

/** The kit's voice configuration (data type 16): the 21 bytes as received (padded). */
template <>
struct ReadRequestTraits<Faltrum::kitVoiceConfigStorage_t>
{
    static constexpr uint8_t dataType = TlAsync::dtKitVoiceConfig;
    static std::shared_ptr<Faltrum::kitVoiceConfigStorage_t> decode (const uint8_t* data, int length)
    {
        auto out = std::make_shared<Faltrum::kitVoiceConfigStorage_t>();
        readrequest_detail::copyPadded (*out, data, length);
        return out;
    }
};

/** The project settings (data type 25), converted as version 5 whatever their version word says;
    an answer shorter than the fields of that layout is incomplete. */
template <>
struct ReadRequestTraits<Faltrum::Received<Faltrum::projectSettingsStorage_v5_t>>
{
    static constexpr uint8_t dataType = TlAsync::dtFmSettingsRecord;
    static std::shared_ptr<Faltrum::Received<Faltrum::projectSettingsStorage_v5_t>> decode (const uint8_t* data, int length)
    {
        const auto n = Faltrum::readdetail::lengthOf (length);
        Faltrum::projectSettingsStorage_v5_t device;
        readrequest_detail::copyPadded (device, data, length);
        auto host = std::make_unique<Faltrum::projectSettingsStorage_v5_t>();
        Faltrum::byteSwapProjectSettings_v5 (&device, host.get());
        const auto version = host->version;
        return Faltrum::readdetail::received (std::move (host), n, version, Faltrum::settingsUsedBytes, "Settings");
    }
};

/** A track's sound setup record (data type 6, the track as argument). */
template <>
struct ReadRequestTraits<Faltrum::TlAsyncSoundSetupData>
{
    static constexpr uint8_t dataType = TlAsync::dtSoundSetup;
    static std::shared_ptr<Faltrum::TlAsyncSoundSetupData> decode (const uint8_t* data, int length)
    {
        Faltrum::TlAsyncSoundSetupData device;
        readrequest_detail::copyPadded (device, data, length);
        auto out = std::make_shared<Faltrum::TlAsyncSoundSetupData>();
        Faltrum::byteSwapSoundSetupRecord (&device, out.get());
        return out;
    }
};
