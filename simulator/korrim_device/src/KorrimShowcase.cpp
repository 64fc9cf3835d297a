#include "sim_korrim_device/KorrimShowcase.h"

#include <cstring>
#include <random>
#include <tuple>

namespace SimKorrim
{
namespace
{
void put16 (Bytes& b, std::size_t at, std::uint16_t v)
{
    if (at + 2 > b.size())
        return;
    b[at] = static_cast<std::uint8_t> (v >> 8);
    b[at + 1] = static_cast<std::uint8_t> (v);
}

void putName (Bytes& b, std::size_t at, const char* text)
{
    if (at + 16 > b.size())
        return;
    char field[16] {};
    std::strncpy (field, text, sizeof (field) - 1);
    std::memcpy (b.data() + at, field, sizeof (field));
}

struct Project
{
    Bytes kit, setup, settings;
};

Project read (KorrimDevice& d) { return { d.record (kitRecord), d.record (kitSetup), d.record (settingsRecord) }; }

void write (KorrimDevice& d, Project p)
{
    d.setRecord (kitRecord, 0, std::move (p.kit));
    d.setRecord (kitSetup, 0, std::move (p.setup));
    d.setRecord (settingsRecord, 0, std::move (p.settings));
}
} // namespace

void applyShowcase (KorrimDevice& device)
{
    auto p = read (device);
    putName (p.kit, Offsets::kitName, "TECHNO #2");
    putName (p.setup, Offsets::setupName, "TECHNO #2");
    static constexpr int levels[13] = { 120, 96, 80, 64, 110, 48, 100, 90, 70, 127, 30, 60, 88 };
    for (std::size_t t = 0; t < 13; ++t)
        put16 (p.kit, Offsets::kitLevels + 2 * t, static_cast<std::uint16_t> (levels[t] << 8));
    if (Offsets::setupScene < p.setup.size())
        p.setup[Offsets::setupScene] = 2;
    // Tracks 3 and 6 off the main output, tracks 9 to 12 off the effects; in the kit and its setup alike.
    for (auto [rec, main, fx] : { std::tuple { &p.setup, Offsets::setupMainMask, Offsets::setupFxMask },
                                  std::tuple { &p.kit, Offsets::kitMainMask, Offsets::kitFxMask } })
    {
        put16 (*rec, main, 0x0024);
        put16 (*rec, fx, 0x0f00);
    }
    put16 (p.kit, Offsets::kitScene, 2);
    static constexpr int pans[12] = { -64, -40, -20, 0, 10, 20, 30, 40, 50, 63, -10, 5 };
    for (int t = 0; t < 12; ++t)
    {
        const auto value = static_cast<std::uint16_t> ((pans[t] + 64) << 8);
        auto sound = device.record (soundRecord, static_cast<std::uint16_t> (t));
        put16 (sound, Offsets::soundPan, value);
        device.setRecord (soundRecord, static_cast<std::uint16_t> (t), std::move (sound));
        put16 (p.kit, Offsets::kitFirstSound + Offsets::soundSize * static_cast<std::size_t> (t) + Offsets::soundPan, value);
    }
    put16 (p.settings, Offsets::settingsMuteMask, 0x0012);
    put16 (p.settings, Offsets::settingsSoloMask, 0x0100);
    write (device, std::move (p));
}

void applyRandomFixture (KorrimDevice& device, std::uint32_t seed)
{
    std::mt19937 random (seed);
    auto byte = [&] { return static_cast<std::uint8_t> (random() & 0xff); };
    auto p = read (device);
    for (auto* rec : { &p.kit, &p.setup })
    {
        const std::size_t at = rec == &p.kit ? Offsets::kitName : Offsets::setupName;
        for (std::size_t i = 0; i < 16 && at + i < rec->size(); ++i)
            (*rec)[at + i] = static_cast<std::uint8_t> (byte() | 0x80); // outside 1..127
    }
    for (std::size_t t = 0; t < 13; ++t)
        put16 (p.kit, Offsets::kitLevels + 2 * t, static_cast<std::uint16_t> (random() & 0xffff)); // past 127 << 8 too
    if (Offsets::setupScene < p.setup.size())
        p.setup[Offsets::setupScene] = 37;
    const auto mainMask = static_cast<std::uint16_t> (0x7000 | (random() & 0xffff));
    const auto fxMask = static_cast<std::uint16_t> (0xf000 | (random() & 0xffff));
    put16 (p.setup, Offsets::setupMainMask, mainMask);
    put16 (p.setup, Offsets::setupFxMask, fxMask);
    put16 (p.kit, Offsets::kitMainMask, mainMask);
    put16 (p.kit, Offsets::kitFxMask, fxMask);
    put16 (p.kit, Offsets::kitScene, 37);
    put16 (p.settings, Offsets::settingsMuteMask, static_cast<std::uint16_t> (0xf000 | (random() & 0xffff)));
    put16 (p.settings, Offsets::settingsSoloMask, static_cast<std::uint16_t> (0xf000 | (random() & 0xffff)));
    if (Offsets::settingsEditTrack < p.settings.size())
        p.settings[Offsets::settingsEditTrack] = 200;
    if (Offsets::settingsGlobalSlot < p.settings.size())
        p.settings[Offsets::settingsGlobalSlot] = 9;
    write (device, std::move (p));
}
} // namespace SimKorrim
