// Arbitrary bytes into every decoder and reader of the drum machine's records.

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimLegacyProjectImage.h"
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimStorageDecoder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Copies at most sizeof (T) bytes into a zeroed heap record, so a short input leaves zeros at the
// end and a long one is cut: 10 bytes for an 80-byte record leave bytes 10 to 79 zero. T must be
// trivially copyable, as its bytes are overwritten directly.
template <typename T>
std::unique_ptr<T> paddedCopy (const std::uint8_t* data, std::size_t size)
{
    auto record = std::make_unique<T>();
    std::memset (record.get(), 0, sizeof (T));
    std::memcpy (record.get(), data, size < sizeof (T) ? size : sizeof (T));
    return record;
}

struct QuietStdout
{
    // Redirects stdout for the whole process; stderr, where libFuzzer reports, is unaffected.
    QuietStdout() { std::freopen ("/dev/null", "w", stdout); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static QuietStdout quiet; // the readers' warnings would drown the fuzzer's output

    auto kit = std::make_unique<Korrim::kitParams_t>();
    std::memset (kit.get(), 0, sizeof (Korrim::kitParams_t));
    Korrim::soundParams_t sound {};
    Korrim::fxParams_t fx {};
    Korrim::projectSettings_t settings {};
    Korrim::projectGlobals_t globals {};
    Korrim::perfSceneEntry_t entries[Korrim::numPerfSceneEntries] {};

    // The decoders get the raw bytes with their true size, so their handling of short input is
    // exercised too. Both entry decoders write to the same array.
    Korrim::decodeKit (data, size, *kit);
    Korrim::decodeSound (data, size, sound);
    Korrim::decodeFxParams (data, size, fx);
    Korrim::decodeSettings (data, size, settings);
    Korrim::decodeGlobals (data, size, globals);
    Korrim::decodePerformanceEntries (data, size, entries);
    Korrim::decodeSceneEntries (data, size, entries);

    // The readers on host-order records whatever their contents, past the version checks.
    auto hostKit = paddedCopy<Korrim::kitStorage_v5_t> (data, size);
    // Set after the copy, which would otherwise put input bytes here.
    hostKit->version = 5;
    Korrim::Serializer::readKit (kit.get(), hostKit.get());
    auto hostSettings = paddedCopy<Korrim::projectSettingsStorage_v2_t> (data, size);
    hostSettings->version = 2;
    Korrim::Serializer::readSettings (&settings, hostSettings.get());
    auto hostGlobals = paddedCopy<Korrim::projectGlobalsStorage_v2_t> (data, size);
    hostGlobals->version = 2;
    Korrim::Serializer::readGlobals (&globals, hostGlobals.get());

    // Every older kit and sound image through its chain.
    for (std::uint32_t version = 0; version <= 4; ++version)
    {
        // The upgrade works inside the container, so each version starts from a fresh copy of the
        // input.
        auto container = paddedCopy<Korrim::kitStorageContainer_t> (data, size);
        std::memcpy (container->bytes, &version, sizeof version);
        if (Korrim::Serializer::upgradeKit (container.get()))
            Korrim::Serializer::readKit (kit.get(), &container->v5);
    }
    for (std::uint32_t version = 0; version <= 2; ++version)
    {
        auto container = paddedCopy<Korrim::soundStorageContainer_t> (data, size);
        // A sound has its version at byte 4, a kit at byte 0. Magic and trailer are set as well,
        // since arbitrary input would hardly ever contain them.
        std::memcpy (container->bytes + 4, &version, sizeof version);
        container->v0.magic = Korrim::soundMagic;
        container->v0.trailer = Korrim::soundTrailer;
        if (Korrim::Serializer::upgradeSound (container.get()))
            Korrim::Serializer::readSound (&sound, &container->v3);
    }

    auto dir = paddedCopy<Korrim::TlAsyncSampleFsDirListing> (data, size);
    auto hostDir = std::make_unique<Korrim::TlAsyncSampleFsDirListing>();
    Korrim::byteSwapSampleFsDirListing (dir.get(), hostDir.get());
    Korrim::sampleFsDirEntryCount (*hostDir);

    char name[Korrim::nameLength] {};
    // An input of nameLength or more non-zero bytes fills the array and leaves no terminating
    // zero.
    std::memcpy (name, data, size < sizeof name ? size : sizeof name);
    Korrim::checkName (name);

    // A legacy project image from a DAW chunk: its size and version are checked before any field is read.
    std::vector<std::uint8_t> image;
    // Unlike the padded records, the image keeps its real size: a 7-byte input ends inside the
    // version field at bytes 4 to 7.
    std::uint32_t imageVersion = 0;
    Korrim::convertLegacyProjectImage (data, size, image, imageVersion);
    return 0;
}
