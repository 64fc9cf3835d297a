// The default records against the simulated instrument's defaults.

#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikDefaults.h"

#include "VessikTestSupport.h"

#include <cstring>

namespace
{
using namespace VessikTest;

// Holds the library's default initialisers against the simulator's default records. The simulator
// gives device-order bytes, which the library's own swap functions turn into host order before the
// memory is compared; performance blocks go the other way, from host to device. Targets are filled
// with 0xEE first, so a byte that an initialiser skips stays visible. The calls with a null
// pointer have no assertion: they pass by returning.
TEST (VessikDefaults, DefaultSoundIsTheInstrumentsDefaultSound)
{
    const auto device = SimVessik::defaultSound();
    Vessik::soundStorage_v5_t host;
    Vessik::byteSwapSoundStorage_v5 (reinterpret_cast<const Vessik::soundStorage_v5_t*> (device.data()), &host);

    Vessik::sound_t sound;
    std::memset (&sound, 0xEE, sizeof sound);
    Vessik::initDefaultSound (&sound);
    // The spare setup bytes are not written; the rest is the default sound.
    auto* b = reinterpret_cast<std::uint8_t*> (&sound);
    for (std::size_t i = 233; i < 236; ++i)
        EXPECT_EQ (b[i], 0xEE) << i;
    // The comparison below covers the whole struct, so the three bytes left at 0xEE have to be
    // cleared first.
    std::memset (sound.setupParameters.spare, 0, sizeof sound.setupParameters.spare);
    // The stored record begins with the magic word and the version, 4 bytes each, which sound_t
    // lacks; hence the offset of 8.
    EXPECT_EQ (0, std::memcmp (b, reinterpret_cast<const std::uint8_t*> (&host) + 8, sizeof sound));

    // Typed values still catch an error that the simulator and the library have in common.
    EXPECT_EQ (sound.params[44], 16384);
    EXPECT_EQ (sound.params[96], 0);
    EXPECT_EQ (sound.params[101], 0);
    const std::uint8_t setup[5] = { 1, 2, 0, 2, 1 };
    EXPECT_EQ (0, std::memcmp (&sound.setupParameters, setup, 5));
    EXPECT_EQ (sound.modWheelMod.destinations[1].depth, 8192);
    EXPECT_EQ (sound.breathMod.destinations[4].paramId, 33);

    Vessik::initDefaultSound (nullptr);
}

TEST (VessikDefaults, DefaultEffectAndCvSetups)
{
    Vessik::fxSetup_t fx;
    std::memset (&fx, 0xEE, sizeof fx);
    Vessik::initDefaultFxSetup (&fx);
    const auto fxDevice = SimVessik::defaultFxSetup();
    Vessik::fxSetupStorage_v4_t fxHost;
    Vessik::byteSwapFxSetupStorage_v4 (reinterpret_cast<const Vessik::fxSetupStorage_v4_t*> (fxDevice.data()), &fxHost);
    // No bytes are exempt here, unlike the sound's spare ones: the initialiser has to write the
    // full struct, version included.
    EXPECT_EQ (0, std::memcmp (&fx, &fxHost, sizeof fx));
    EXPECT_EQ (fx.version, 4u);
    EXPECT_EQ (fx.params[38], 4096);
    EXPECT_EQ (fx.params[10], 0);
    EXPECT_EQ (fx.velocityMod.destinations[0].paramId, 73);
    EXPECT_EQ (fx.extra[0], 2);
    EXPECT_EQ (fx.extra[1], 0);

    Vessik::cvSetup_t cv;
    std::memset (&cv, 0xEE, sizeof cv);
    Vessik::initDefaultCvSetup (&cv);
    const auto cvDevice = SimVessik::defaultCvSetup();
    Vessik::cvSetupStorage_v5_t cvHost;
    Vessik::byteSwapCvSetupStorage_v5 (reinterpret_cast<const Vessik::cvSetupStorage_v5_t*> (cvDevice.data()), &cvHost);
    EXPECT_EQ (0, std::memcmp (&cv, &cvHost, sizeof cv));
    EXPECT_EQ (cv.version, 5u);
    EXPECT_EQ (cv.aftertouchMod.destinations[0].depth, 8192);
    EXPECT_EQ (cv.aftertouchMod.destinations[0].paramId, 68);
    EXPECT_EQ (cv.params[69], 0);

    Vessik::initDefaultFxSetup (nullptr);
    Vessik::initDefaultCvSetup (nullptr);
}

TEST (VessikDefaults, PerformanceBlocksAreNamedAToJThenIn1AndIn2)
{
    for (int index = 0; index < Vessik::numPerfParams; ++index)
    {
        SCOPED_TRACE (index);
        Vessik::perfParamStorage_v0_t block;
        std::memset (&block, 0xEE, sizeof block);
        Vessik::initDefaultPerfParam (&block, index);
        Vessik::perfParamStorage_v0_t device;
        // The swap only reverses byte order, so it serves in this direction too and the block can
        // be compared with the simulator's device bytes.
        Vessik::byteSwapNamedModulation (&block, &device);
        EXPECT_TRUE (sameBytes (reinterpret_cast<const std::uint8_t*> (&device), SimVessik::defaultPerfParam (index)));
    }
    Vessik::perfParamStorage_v0_t block;
    Vessik::initDefaultPerfParam (&block, 10);
    EXPECT_STREQ (block.name, "IN1");
    Vessik::initDefaultPerfParam (&block, 0);
    EXPECT_STREQ (block.name, "A");
    // An index below the range gives an empty name, yet the destinations are still set to the
    // empty slot.
    Vessik::initDefaultPerfParam (&block, -3);
    EXPECT_STREQ (block.name, "");
    EXPECT_EQ (block.destinations[4].paramId, Vessik::soundNoneSlot);
    Vessik::initDefaultPerfParam (nullptr, 0);
}

} // namespace
