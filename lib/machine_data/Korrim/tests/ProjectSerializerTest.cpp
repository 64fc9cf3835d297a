#include "KorrimTestBytes.h"

#include "korrim_storage/KorrimSerializer.h"

#include <gtest/gtest.h>

#include <functional>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using KorrimTest::zeroed;

namespace
{

Korrim::projectSettingsStorage_v2_t validSettings()
{
    auto s = zeroed<Korrim::projectSettingsStorage_v2_t>();
    s.version = 2;
    s.tempo = 14400;
    s.fixedVelocity = 100;
    return s;
}

Korrim::projectGlobalsStorage_v2_t validGlobals()
{
    auto g = zeroed<Korrim::projectGlobalsStorage_v2_t>();
    g.version = 2;
    g.clickNumerator = 3;
    g.clickDenominator = 2;
    g.midiAutoChannel = 8;
    for (int i = 0; i < 13; ++i)
        g.midiChannel[i] = static_cast<std::int8_t> (i);
    std::memcpy (g.name, "GLOBAL 1", 9);
    return g;
}

TEST (KorrimProjectSerializer, SettingsFieldsAreClamped)
{
    struct Case
    {
        const char* what;
        std::function<void (Korrim::projectSettingsStorage_v2_t&)> edit;
        const char* output;
        std::function<void (const Korrim::projectSettings_t&)> check;
    };
    const Case cases[] = {
        { "defaults", [] (auto&) {}, "",
          [] (const auto& s)
          {
              EXPECT_EQ (+s.tempo, 14400);
              EXPECT_EQ (+s.fixedVelocity, 100);
          } },
        { "tempo below", [] (auto& s) { s.tempo = 3599; }, "WARNING: 'src->tempo' < min value 3600\n",
          [] (const auto& s) { EXPECT_EQ (+s.tempo, 14400); } },
        { "tempo above", [] (auto& s) { s.tempo = 36001; }, "WARNING: 'src->tempo' > max value 36000\n",
          [] (const auto& s) { EXPECT_EQ (+s.tempo, 14400); } },
        { "tempo compared unsigned", [] (auto& s) { s.tempo = 32768; }, "", [] (const auto& s) { EXPECT_EQ (+s.tempo, 32768); } },
        { "fixed velocity 127", [] (auto& s) { s.fixedVelocity = 127; }, "", [] (const auto& s) { EXPECT_EQ (+s.fixedVelocity, 127); } },
        { "fixed velocity negative", [] (auto& s) { s.fixedVelocity = static_cast<std::int8_t> (0x80); },
          "WARNING: 'src->fixedVelocity' < min value 0\n", [] (const auto& s) { EXPECT_EQ (+s.fixedVelocity, 100); } },
        { "mute mask above", [] (auto& s) { s.trackMuteMask = 0x2000; }, "WARNING: 'src->trackMuteMask' > max value 8191\n",
          [] (const auto& s) { EXPECT_EQ (+s.trackMuteMask, 0); } },
        { "mute mask negative", [] (auto& s) { s.trackMuteMask = -1; }, "WARNING: 'src->trackMuteMask' < min value 0\n",
          [] (const auto& s) { EXPECT_EQ (+s.trackMuteMask, 0); } },
        { "solo mask in range", [] (auto& s) { s.trackSoloMask = 8191; }, "", [] (const auto& s) { EXPECT_EQ (+s.trackSoloMask, 8191); } },
        { "song mode", [] (auto& s) { s.songMode = 3; }, "WARNING: 'src->songMode' > max value 2\n",
          [] (const auto& s) { EXPECT_EQ (+s.songMode, 0); } },
        { "order of messages",
          [] (auto& s)
          {
              s.activeEditTrack = 13;
              s.patternTempoEnabled = 2;
              s.samplerMonitor = 2;
              s.samplerThreshold = -5;
          },
          "WARNING: 'src->patternTempoEnabled' > max value 1\n"
          "WARNING: 'src->activeEditTrack' > max value 12\n"
          "WARNING: 'src->samplerThreshold' < min value 0\n"
          "WARNING: 'src->samplerMonitor' > max value 1\n",
          [] (const auto& s)
          {
              EXPECT_EQ (+s.activeEditTrack, 0);
              EXPECT_EQ (+s.samplerThreshold, 0);
          } },
        { "sample slots copied",
          [] (auto& s) {
              s.sampleSlots[127] = { { 1, 2, 3, 4 } };
          },
          "", [] (const auto& s) { EXPECT_EQ (+s.sampleSlots[127].words[2], 3u); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto src = validSettings();
        c.edit (src);
        auto dst = zeroed<Korrim::projectSettings_t>();
        CaptureStdout();
        EXPECT_TRUE (Korrim::Serializer::readSettings (&dst, &src));
        EXPECT_EQ (GetCapturedStdout(), c.output);
        c.check (dst);
    }
}

TEST (KorrimProjectSerializer, GlobalsFieldsAreClamped)
{
    struct Case
    {
        const char* what;
        std::function<void (Korrim::projectGlobalsStorage_v2_t&)> edit;
        const char* output;
        std::function<void (const Korrim::projectGlobals_t&)> check;
    };
    const Case cases[] = {
        { "defaults", [] (auto&) {}, "",
          [] (const auto& g)
          {
              EXPECT_EQ (+g.clickNumerator, 3);
              EXPECT_EQ (+g.midiChannel[12], 12);
              EXPECT_STREQ (g.name, "GLOBAL 1");
          } },
        { "auto channel none", [] (auto& g) { g.midiAutoChannel = -1; }, "", [] (const auto& g) { EXPECT_EQ (+g.midiAutoChannel, -1); } },
        { "auto channel below", [] (auto& g) { g.midiAutoChannel = -2; }, "WARNING: 'src->midiAutoChannel' < min value -1\n",
          [] (const auto& g) { EXPECT_EQ (+g.midiAutoChannel, 8); } },
        { "track channel", [] (auto& g) { g.midiChannel[5] = 16; }, "WARNING: 'src->midiChannel[i]' > max value 15\n",
          [] (const auto& g) { EXPECT_EQ (+g.midiChannel[5], 5); } },
        { "program change rx", [] (auto& g) { g.midiProgramChangeRxChannel = 16; },
          "WARNING: 'src->midiProgramChangeRxChannel' > max value 15\n",
          [] (const auto& g) { EXPECT_EQ (+g.midiProgramChangeRxChannel, -1); } },
        { "filters",
          [] (auto& g)
          {
              g.midiInputFilter = 4;
              g.midiOutputFilter = 4;
          },
          "WARNING: 'src->midiInputFilter' > max value 3\nWARNING: 'src->midiOutputFilter' > max value 3\n",
          [] (const auto& g)
          {
              EXPECT_EQ (+g.midiInputFilter, 3);
              EXPECT_EQ (+g.midiOutputFilter, 1);
          } },
        { "click volume only has a lowest value",
          [] (auto& g)
          {
              g.clickVolume = 127;
              g.clickPitch = -1;
          },
          "WARNING: 'src->clickPitch' < min value 0\n",
          [] (const auto& g)
          {
              EXPECT_EQ (+g.clickVolume, 127);
              EXPECT_EQ (+g.clickPitch, 64);
          } },
        { "mask", [] (auto& g) { g.trackMuteFromFxMask = 4096; }, "WARNING: 'src->trackMuteFromFxMask' > max value 4095\n",
          [] (const auto& g) { EXPECT_EQ (+g.trackMuteFromFxMask, 0); } },
        { "lower-case name", [] (auto& g) { std::memcpy (g.name, "global", 7); }, "",
          [] (const auto& g) { EXPECT_STREQ (g.name, "GLOBAL SLOT"); } },
        { "name without NUL", [] (auto& g) { std::memcpy (g.name, "0123456789ABCDEF", 16); }, "String too long: 0123456789ABCDEF\n",
          [] (const auto& g) { EXPECT_STREQ (g.name, "GLOBAL SLOT"); } },
        { "USB modes are unsigned and unchecked",
          [] (auto& g)
          {
              g.usb_cc_mode_in = 200;
              g.usb_cc_mode_out = 255;
          },
          "",
          [] (const auto& g)
          {
              EXPECT_EQ (+g.usb_cc_mode_in, 200);
              EXPECT_EQ (+g.usb_cc_mode_out, 255);
          } },
        { "USB volume", [] (auto& g) { g.int_to_usb_volume = 6; }, "WARNING: 'src->int_to_usb_volume' > max value 5\n",
          [] (const auto& g) { EXPECT_EQ (+g.int_to_usb_volume, 0); } },
        { "auto track switch", [] (auto& g) { g.auto_trk_switch = 2; }, "WARNING: 'src->auto_trk_switch' > max value 1\n",
          [] (const auto& g) { EXPECT_EQ (+g.auto_trk_switch, 1); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto src = validGlobals();
        c.edit (src);
        auto dst = zeroed<Korrim::projectGlobals_t>();
        CaptureStdout();
        EXPECT_TRUE (Korrim::Serializer::readGlobals (&dst, &src));
        EXPECT_EQ (GetCapturedStdout(), c.output);
        c.check (dst);
    }
}

TEST (KorrimProjectSerializer, WrongVersionsAreRefused)
{
    auto settings = validSettings();
    settings.version = 1;
    auto settingsDst = zeroed<Korrim::projectSettings_t>();
    settingsDst.tempo = 9999;
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::readSettings (&settingsDst, &settings));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Serializer::readSettings() Wrong version: 1\n");
    EXPECT_EQ (+settingsDst.tempo, 9999);

    auto globals = validGlobals();
    globals.version = 3;
    auto globalsDst = zeroed<Korrim::projectGlobals_t>();
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::readGlobals (&globalsDst, &globals));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Serializer::readGlobals() Wrong version: 3\n");

    EXPECT_FALSE (Korrim::Serializer::readSettings (nullptr, &settings));
    EXPECT_FALSE (Korrim::Serializer::readGlobals (&globalsDst, nullptr));
}

} // namespace
