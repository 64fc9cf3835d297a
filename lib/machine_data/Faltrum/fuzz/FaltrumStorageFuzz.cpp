// Arbitrary bytes into each kind's version dispatch, its upgrade chain and its reader, and into
// the settings and MIDI track converters and readers through the padding rule.

#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Drives one input through six independent decoding paths. Kit, sound and effect setup bytes go
// into a zero-filled container, are lifted in place to the newest version, and are read only when
// the upgrade reports success, because the readers take that version's view of the container. The
// voice configuration, settings and MIDI track have no upgrade step and go straight from
// conversion to reader. Decoded results are dropped.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    StorageOutputCapture quiet;
    // The maps are process-wide, so only the first input builds them; later calls find them built.
    Faltrum::ensureParameterMapsBuilt();
    // The drum machine's name check writes to standard output directly.
    std::fflush (stdout);

    auto kit = Faltrum::makeKitStorageContainer (data, size);
    if (Faltrum::Serializer::upgradeKit (kit.get()))
    {
        auto decoded = std::make_unique<Faltrum::kit_t>();
        Faltrum::Serializer::readKit (decoded.get(), &kit->v7);
    }
    auto sound = Faltrum::makeSoundStorageContainer (data, size);
    if (Faltrum::Serializer::upgradeSound (sound.get()))
    {
        auto decoded = std::make_unique<Faltrum::sound_t>();
        Faltrum::Serializer::readSound (decoded.get(), &sound->v4);
    }
    auto fx = Faltrum::makeFxSetupStorageContainer (data, size);
    if (Faltrum::Serializer::upgradeFxSetup (fx.get()))
    {
        Faltrum::fxParams_t decoded {};
        Faltrum::Serializer::readFxParams (&decoded, &fx->v1);
    }
    auto voice = Faltrum::makeKitVoiceConfig (data, size);
    Faltrum::kitVoiceConfigStorage_t config {};
    Faltrum::Serializer::readKitVoiceConfig (&config, voice.get());

    // make_unique zero-fills the record, so bytes the layout leaves out are zero and not leftover
    // heap contents.
    auto settings = std::make_unique<Faltrum::projectSettingsStorage_v5_t>();
    ::byteOrder::convertPadded (Faltrum::byteOrder::projectSettingsLayout, data, size, settings.get());
    auto decodedSettings = std::make_unique<Faltrum::projectSettings_t>();
    Faltrum::Serializer::readSettings (decodedSettings.get(), settings.get());

    Faltrum::midiTrackStorage_t track {};
    ::byteOrder::convertPadded (Faltrum::byteOrder::midiTrackLayout, data, size, &track);
    Faltrum::midiTrack_t decodedTrack {};
    Faltrum::Serializer::readFxParams (&decodedTrack, &track);
    return 0;
}
