/*
 * Turns the instrument's raw answers into records for the model, in two stages. A decode function
 * checks the length and swaps the big-endian bytes into a host-order structure, picking the layout
 * by version where there are several. A completeUpdate function then brings that structure to the
 * current version if needed, converts it into a cleared record and passes it to the delivery
 * callback. Decoding reports failure as null, which the second stage accepts and answers with
 * false, so the two can be chained without a test between them.
 */
#include "brenvik_model/BrenvikReadRequests.h"

#include "brenvik_storage/BrenvikSerializer.h"
#include "storage_common/StorageOutput.h"
#include "zandorix/ByteOrder.h"
#include "zandorix/ZandorixLogger.h"

#include <cstring>

namespace Brenvik
{

namespace
{
bool longEnough (const std::uint8_t* data, int length, std::size_t size, std::uint8_t dataType)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number and pass.
    // Answers longer than the record are accepted and the rest is ignored.
    if (data != nullptr && length >= 0 && static_cast<std::size_t> (length) >= size)
        return true;
    TL_LOG_WARN ("Brenvik read of data type {}: answer of {} bytes refused, the record has {}", int (dataType), length, size);
    return false;
}

// Clears the container before a decoder fills it, so that an unknown version does not leave random
// bytes behind.
template <typename Container>
std::shared_ptr<Container> emptyContainer()
{
    auto c = std::make_shared<Container>();
    std::memset (c->bytes, 0, sizeof c->bytes);
    return c;
}
} // namespace

std::shared_ptr<soundStorageContainer_t> decodeSoundContainer (const std::uint8_t* data, int length)
{
    if (!longEnough (data, length, sizeof (soundStorageContainer_t), dataTypes::sound))
        return nullptr;
    auto c = emptyContainer<soundStorageContainer_t>();
    // A sound has its version at byte 4, while kit and FX setup have it at byte 0.
    const auto version = Zandorix::readBe32 (data + 4);
    c->v0.version = version;
    // Any other version returns a container with just the version set, which completeUpdateSound
    // then refuses.
    if (version == 0)
        byteSwapSoundStorage (reinterpret_cast<const soundStorage_v0_t*> (data), &c->v0);
    return c;
}

std::shared_ptr<kitStorageContainer_t> decodeKitContainer (const std::uint8_t* data, int length)
{
    // The full container size is required whatever the version, so an answer cut to the size of an
    // older layout is refused.
    if (!longEnough (data, length, sizeof (kitStorageContainer_t), dataTypes::kit))
        return nullptr;
    auto c = emptyContainer<kitStorageContainer_t>();
    const auto* device = reinterpret_cast<const kitStorageContainer_t*> (data);
    const auto version = Zandorix::readBe32 (data);
    c->version = version;
    // Each version is swapped with its own layout into the member of the same version;
    // completeUpdateKit upgrades it afterwards. A version above 5 leaves only the version number
    // set.
    switch (version)
    {
        case 0: byteSwapKitStorage_v0 (&device->v0, &c->v0); break;
        case 1: byteSwapKitStorage_v1 (&device->v1, &c->v1); break;
        case 2: byteSwapKitStorage_v2 (&device->v2, &c->v2); break;
        case 3: byteSwapKitStorage_v3 (&device->v3, &c->v3); break;
        case 4: byteSwapKitStorage_v4 (&device->v4, &c->v4); break;
        case 5: byteSwapKitStorage_v5 (&device->v5, &c->v5); break;
        default: break;
    }
    return c;
}

std::shared_ptr<fxSetupStorageContainer_t> decodeFxSetupContainer (const std::uint8_t* data, int length)
{
    if (!longEnough (data, length, sizeof (fxSetupStorageContainer_t), dataTypes::fxSetup))
        return nullptr;
    auto c = emptyContainer<fxSetupStorageContainer_t>();
    const auto* device = reinterpret_cast<const fxSetupStorageContainer_t*> (data);
    const auto version = Zandorix::readBe32 (data);
    c->version = version;
    switch (version)
    {
        case 0: byteSwapFxSetupStorage_v0 (&device->v0, &c->v0); break;
        case 1: byteSwapFxSetupStorage_v1 (&device->v1, &c->v1); break;
        case 2: byteSwapFxSetupStorage_v2 (&device->v2, &c->v2); break;
        default: break;
    }
    return c;
}

// No version is read here: the answer is taken to be in the version 3 layout.
std::shared_ptr<projectSettingsStorage_v3_t> decodeProjectSettings (const std::uint8_t* data, int length)
{
    if (!longEnough (data, length, sizeof (projectSettingsStorage_v3_t), dataTypes::projectSettings))
        return nullptr;
    auto s = std::make_shared<projectSettingsStorage_v3_t>();
    byteSwapProjectSettingsStorage_v3 (reinterpret_cast<const projectSettingsStorage_v3_t*> (data), s.get());
    return s;
}

std::shared_ptr<TlAsyncPatternSettingsSetupData> decodePatternSettings (const std::uint8_t* data, int length)
{
    if (!longEnough (data, length, 1, dataTypes::patternSettings))
        return nullptr;
    auto p = std::make_shared<TlAsyncPatternSettingsSetupData>();
    // One byte holds the mutes of all eight audio tracks, one bit each; further bytes are ignored.
    p->patternMuteMask = data[0];
    return p;
}

namespace
{
// Record must be plain data, because memset overwrites the whole object. Fields the serializer
// does not fill then read as 0.
template <typename Record>
std::shared_ptr<Record> clearedRecord()
{
    auto r = std::make_shared<Record>();
    std::memset (r.get(), 0, sizeof (Record));
    return r;
}
} // namespace

// Sounds have no upgrade step, so only version 0 is converted. The callback runs only after a
// successful conversion; an empty callback is allowed and still gives true.
bool completeUpdateSound (const std::shared_ptr<soundStorageContainer_t>& value, int track, const SoundDelivery& deliver)
{
    if (value == nullptr)
        return false;
    if (value->v0.version != 0)
    {
        printStorage ("Not fully upgraded! (missing code?)\n");
        return false;
    }
    auto record = clearedRecord<SoundRecord>();
    if (!Serializer::readSound (record.get(), &value->v0))
        return false;
    if (deliver)
        deliver (track, record);
    return true;
}

// The upgrade works in place, so the caller's container is changed even though the pointer is
// const. It has to come before readKit, which reads the upgraded form.
bool completeUpdateKit (const std::shared_ptr<kitStorageContainer_t>& value, const KitDelivery& deliver)
{
    if (value == nullptr || !Serializer::upgradeKit (value.get()))
        return false;
    auto record = clearedRecord<KitRecord>();
    if (!Serializer::readKit (record.get(), value.get()))
        return false;
    if (deliver)
        deliver (record);
    return true;
}

// Follows the same steps as the kit: upgrade in place, convert, deliver. A failure in either of
// the first two means no delivery.
bool completeUpdateFxSetup (const std::shared_ptr<fxSetupStorageContainer_t>& value, const FxDelivery& deliver)
{
    if (value == nullptr || !Serializer::upgradeFxSetup (value.get()))
        return false;
    auto record = clearedRecord<FxRecord>();
    if (!Serializer::readFxParams (record.get(), value.get()))
        return false;
    if (deliver)
        deliver (record);
    return true;
}

// Needs no upgrade, since decodeProjectSettings produces a single layout.
bool completeUpdateSettings (const std::shared_ptr<projectSettingsStorage_v3_t>& value, const SettingsDelivery& deliver)
{
    if (value == nullptr)
        return false;
    auto record = clearedRecord<SettingsRecord>();
    if (!Serializer::readSettings (record.get(), value.get()))
        return false;
    if (deliver)
        deliver (record);
    return true;
}

} // namespace Brenvik
