// Arbitrary bytes through the container builders, the upgrade chains and the readers, and straight
// into every reader and the name check.

#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikSerializer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
/** The input, cut or zero-padded to exactly one record of T. */
template <typename T>
std::unique_ptr<T> recordOf (const std::uint8_t* data, std::size_t size)
{
    auto record = std::make_unique<T>();
    // Clears the whole record first, so the bytes after a short input have a defined value.
    std::memset (record.get(), 0, sizeof (T));
    std::memcpy (record.get(), data, size < sizeof (T) ? size : sizeof (T));
    return record;
}

// Gives a reader an all-zero destination. Used as a temporary, it lives until the end of the
// calling statement, so the raw pointer stays valid during the call.
template <typename Decoded>
std::unique_ptr<Decoded> zeroed()
{
    auto d = std::make_unique<Decoded>();
    std::memset (d.get(), 0, sizeof (Decoded));
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Vessik;
    // Takes this thread's storage messages for the whole run and is discarded with them on return.
    StorageOutputCapture quiet;

    // The && order matters: the upgrade runs only on an allocated container, and the v10 member is
    // read only after the upgrade reports success. The three blocks below follow the same pattern
    // with their own members.
    if (auto kit = makeKitStorageContainer (data, size); kit && Serializer::upgradeKit (kit.get()))
        Serializer::readKit (zeroed<kit_t>().get(), &kit->v10);
    if (auto sound = makeSoundStorageContainer (data, size); sound && Serializer::upgradeSound (sound.get()))
        Serializer::readSound (zeroed<sound_t>().get(), &sound->v5);
    if (auto fx = makeFxSetupStorageContainer (data, size); fx && Serializer::upgradeFxSetup (fx.get()))
        Serializer::readFxParams (zeroed<fxSetup_t>().get(), &fx->v4);
    if (auto cv = makeCvSetupStorageContainer (data, size); cv && Serializer::upgradeCvSetup (cv.get()))
        Serializer::readCvParams (zeroed<cvSetup_t>().get(), &cv->v5);

    // The raw bytes as host-order records, whatever their version words say.
    Serializer::upgradeKit (recordOf<kitStorageContainer_t> (data, size).get());
    Serializer::upgradeSound (recordOf<soundStorageContainer_t> (data, size).get());
    Serializer::readKit (zeroed<kit_t>().get(), recordOf<kitStorage_v10_t> (data, size).get());
    Serializer::readSound (zeroed<sound_t>().get(), recordOf<soundStorage_v5_t> (data, size).get());
    Serializer::readFxParams (zeroed<fxSetup_t>().get(), recordOf<fxSetupStorage_v4_t> (data, size).get());
    Serializer::readCvParams (zeroed<cvSetup_t>().get(), recordOf<cvSetupStorage_v5_t> (data, size).get());
    Serializer::readSettings (zeroed<projectSettings_t>().get(), recordOf<projectSettingsStorage_v5_t> (data, size).get());
    Serializer::readGlobals (zeroed<projectGlobals_t>().get(), recordOf<projectGlobalsStorage_v11_t> (data, size).get());
    Serializer::readModulationBlock (zeroed<perfParam_t>().get(), recordOf<perfParamStorage_v0_t> (data, size).get());

    char name[16] = {};
    // With 16 or more input bytes the name has no terminating zero, so checkName also meets
    // completely filled fields.
    std::memcpy (name, data, size < sizeof name ? size : sizeof name);
    checkName (name);
    // The first byte is the low one: 34 12 gives 0x1234. The cast makes ids from 0x8000 up
    // negative, so FF FF becomes -1.
    if (size >= 2)
        getLogicalParamIdFromTlId (static_cast<std::int16_t> (data[0] | (data[1] << 8)));
    return 0;
}
