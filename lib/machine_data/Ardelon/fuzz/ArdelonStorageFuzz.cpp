// Arbitrary bytes as a preset container, a settings container and a preset list, through the
// builders, the checks and the readers.

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonSerializer.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Discard : Ardelon::UpdateSettingsAsync::Client
{
    void handleResult (const Ardelon::settings_t&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto preset = Ardelon::makePresetStorageContainer (data, size);
    const auto settings = Ardelon::makeSettingsStorageContainer (data, size);
    const auto list = Ardelon::makePresetList (data, size);
    // A builder gives an empty pointer only when memory runs out, so this ends the run quietly;
    // short or empty input still yields zero-filled containers.
    if (preset == nullptr || settings == nullptr || list == nullptr)
        return 0;
    const int code = Ardelon::Serializer::test (*preset);
    Ardelon::preset_t p {};
    // The reader repeats the check itself, so both calls must agree on one container, and the code
    // must be one of the StorageCheck values 0 to 4.
    if (Ardelon::Serializer::readPreset (p, *preset) != code || code < 0 || code > 4)
        std::abort();
    Ardelon::settings_t s {};
    const int settingsCode = Ardelon::Serializer::readSettings (s, *settings);
    if (settingsCode < 0 || settingsCode > 4)
        std::abort();
    Discard client;
    // The completion path returns no code, so only its execution is exercised.
    Ardelon::Serializer (&client).readSettingsContainer (settings);
    return 0;
}
