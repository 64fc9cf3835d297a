/*
 * Feeds storage records of project settings and globals to Korrim::Serializer and checks what a
 * read returns, prints and stores. The tests start from a valid record that reads without a
 * message and change one or a few fields in it. Two tests spell out their cases by hand, with one
 * lambda that edits the source and one that inspects the result; two others walk range tables that
 * try the values at and just beyond each bound. Since stdout is compared as a whole, a reworded,
 * reordered or additional warning fails a test.
 */
#include "KorrimTestBytes.h"

#include "korrim_storage/KorrimSerializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using KorrimTest::zeroed;

namespace
{

// Builds a settings record that readSettings accepts without printing anything. All-zero bytes
// would not do: the version must be 2, and a tempo of 0 lies below the minimum of 3600, so its
// warning would turn up in the output of unrelated cases. The fields left at zero are within their
// ranges.
Korrim::projectSettingsStorage_v2_t validSettings()
{
    auto s = zeroed<Korrim::projectSettingsStorage_v2_t>();
    s.version = 2;
    s.tempo = 14400;
    // Zero would be in range too; 100 gives the defaults case a value that a zeroed destination
    // cannot show by accident.
    s.fixedVelocity = 100;
    return s;
}

// Zero lies within the range of the fields listed in GlobalsRangeTable, so beyond the version the
// values set here are not needed to keep the read silent. They make copying visible, because the
// destination starts as zeros.
Korrim::projectGlobalsStorage_v2_t validGlobals()
{
    auto g = zeroed<Korrim::projectGlobalsStorage_v2_t>();
    g.version = 2;
    g.clickNumerator = 3;
    g.clickDenominator = 2;
    g.midiAutoChannel = 8;
    // Thirteen different channels, 0 to 12, all within the limit of 15, so a copy from the wrong
    // index would show.
    for (int i = 0; i < 13; ++i)
        g.midiChannel[i] = static_cast<std::int8_t> (i);
    // Nine bytes are the eight characters and the NUL, which has to be found within the 16 bytes
    // of the name.
    std::memcpy (g.name, "GLOBAL 1", 9);
    return g;
}

// Covers what the range table cannot express: the order of messages, several bad fields in one
// record, and array contents. It also pins the signedness of tempo: 32768 would be negative in a
// signed 16-bit word and fail the lower bound, yet it has to come through unchanged.
TEST (KorrimProjectSerializer, SettingsFieldsAreClamped)
{
    struct Case
    {
        const char* what;
        std::function<void (Korrim::projectSettingsStorage_v2_t&)> edit;
        // The complete expected stdout; an empty string means that the read must print nothing.
        const char* output;
        std::function<void (const Korrim::projectSettings_t&)> check;
    };
    // A value outside its range is replaced by the default of its field, not by the nearest bound:
    // a tempo of 3599 and one of 36001 both become 14400. The bounds themselves are accepted, as
    // 8191 is for the solo mask, while 0x2000 (8192) is one too many for the mute mask.
    const Case cases[] = {
        { "defaults", [] (auto&) {}, "",
          [] (const auto& s)
          {
              // The unary plus yields a promoted copy, so byte-sized fields are compared, and
              // printed on failure, as numbers and not as characters.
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
              // These assignments run in a different order from the expected messages. The reader
              // reports in the order of its own checks, with patternTempoEnabled ahead of
              // activeEditTrack, so moving a check inside readSettings fails this case.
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
              // Index 127 shows that the copy reaches far into the array and not just its first
              // slots.
              s.sampleSlots[127] = { { 1, 2, 3, 4 } };
          },
          "", [] (const auto& s) { EXPECT_EQ (+s.sampleSlots[127].words[2], 3u); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case edits its own fresh record, so one bad field cannot leak into the next case.
        auto src = validSettings();
        c.edit (src);
        // With a destination of zeros, a non-zero value seen by check must have been written by
        // the reader.
        auto dst = zeroed<Korrim::projectSettings_t>();
        CaptureStdout();
        // An out-of-range field does not make the read fail: it still returns true, and the
        // printed warning is what tells of the replacement.
        EXPECT_TRUE (Korrim::Serializer::readSettings (&dst, &src));
        // This ends the capture begun above. Googletest allows one stdout capture at a time, so
        // every CaptureStdout needs its matching call before the next one starts.
        EXPECT_EQ (GetCapturedStdout(), c.output);
        c.check (dst);
    }
}

// Globals differ from settings in that -1 is a legal value for some channels and many defaults are
// not zero. A refused name is also replaced and the read still succeeds.
TEST (KorrimProjectSerializer, GlobalsFieldsAreClamped)
{
    struct Case
    {
        const char* what;
        std::function<void (Korrim::projectGlobalsStorage_v2_t&)> edit;
        const char* output;
        std::function<void (const Korrim::projectGlobals_t&)> check;
    };
    // Defaults belong to the field: midiAutoChannel falls back to 8, midiProgramChangeRxChannel to
    // -1, and midiChannel[5] to 5, its own index. A lower-case name turns into GLOBAL SLOT
    // silently, whereas a name that fills all 16 bytes without a NUL gets the same replacement and
    // prints a message as well.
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
              // Both filters receive the same bad value but have different defaults, 3 for input
              // and 1 for output, so swapped defaults would be noticed.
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
              // 127 is the largest signed byte and has to pass, as there is no upper check to stop
              // it. The -1 in clickPitch falls below its lowest value and gives the default 64.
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
              // Both values are above 127 and would come back negative from a signed byte. Reading
              // 200 and 255 again proves the unsigned type as well as the absence of a range
              // check.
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

// The version must match exactly: 1 is refused for settings, and 3, one above the accepted 2, is
// refused for globals. In both cases the message names the version that was found.
TEST (KorrimProjectSerializer, WrongVersionsAreRefused)
{
    auto settings = validSettings();
    settings.version = 1;
    auto settingsDst = zeroed<Korrim::projectSettings_t>();
    // A marker value: if it is still there after the refused read, the version was checked before
    // tempo was written.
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

    // A null destination or source is answered with false.
    EXPECT_FALSE (Korrim::Serializer::readSettings (nullptr, &settings));
    EXPECT_FALSE (Korrim::Serializer::readGlobals (&globalsDst, nullptr));
}

// One row of a range table: the field's name as the reader prints it, its lowest and highest
// value (none: no upper check) and the default that replaces a value outside them.
template <typename Src, typename Dst>
struct RangeRow
{
    const char* field;
    int lowest;
    std::optional<int> highest;
    int defaultValue;
    // Takes an int so that one past a bound can be requested for any field width; the conversion
    // to the field's type happens inside.
    std::function<void (Src&, int)> set;
    std::function<int (const Dst&)> get;
};

// Builds a row for one field from its two member pointers. They are template arguments, so the
// lambdas can use them without capturing anything. Src and Dst cannot be deduced from the function
// arguments and have to be named in each call. The setter casts to the field's own type;
// remove_reference_t is needed there because decltype of a member access through a pointer is a
// reference for an lvalue object.
template <auto SrcField, auto DstField, typename Src, typename Dst>
RangeRow<Src, Dst> rangeRow (const char* field, int lowest, std::optional<int> highest, int defaultValue)
{
    return { field,
             lowest,
             highest,
             defaultValue,
             [] (Src& s, int v) { s.*SrcField = static_cast<std::remove_reference_t<decltype (s.*SrcField)>> (v); },
             [] (const Dst& d) { return static_cast<int> (d.*DstField); } };
}

// Each row alone: its bounds are taken, one beyond either is replaced by the default with a warning.
template <typename Src, typename Dst, typename Read>
void checkRangeRows (const std::vector<RangeRow<Src, Dst>>& rows, const Src& valid, Read read)
{
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.field);
        // Performs one read with a single changed field. The valid record is copied on every call,
        // so the only warning possible is the one for the value under test, and that value is
        // added to the failure text. For tempo the calls are 3600 (kept), 3599 (gives 14400),
        // 36000 (kept) and 36001 (gives 14400).
        auto run = [&] (int value, const std::string& output, int expected)
        {
            auto src = valid;
            r.set (src, value);
            auto dst = KorrimTest::zeroed<Dst>();
            CaptureStdout();
            EXPECT_TRUE (read (&dst, &src));
            EXPECT_EQ (GetCapturedStdout(), output) << value;
            EXPECT_EQ (r.get (dst), expected) << value;
        };
        const std::string label = std::string ("'src->") + r.field + "'";
        run (r.lowest, "", r.lowest);
        // -129 does not fit a signed byte and would wrap to 127, so a row whose lowest value is
        // -128 has nothing below it to try.
        if (r.lowest > -128)
            run (r.lowest - 1, "WARNING: " + label + " < min value " + std::to_string (r.lowest) + "\n", r.defaultValue);
        // Rows without a highest value skip this part. For a signed byte, one above 127 would wrap
        // to -128 and trigger the lower check instead.
        if (r.highest)
        {
            run (*r.highest, "", *r.highest);
            run (*r.highest + 1, "WARNING: " + label + " > max value " + std::to_string (*r.highest) + "\n", r.defaultValue);
        }
    }
}

} // namespace

TEST (KorrimProjectSerializer, SettingsRangeTable)
{
    using S = Korrim::projectSettingsStorage_v2_t;
    using D = Korrim::projectSettings_t;
    // The name in quotes must be spelled as the reader prints it after src->, because it becomes
    // part of the expected warning. When a range or default changes in the reader, its row here
    // has to follow.
    const std::vector<RangeRow<S, D>> rows = {
        rangeRow<&S::tempo, &D::tempo, S, D> ("tempo", 3600, 36000, 14400),
        rangeRow<&S::activeEditTrack, &D::activeEditTrack, S, D> ("activeEditTrack", 0, 12, 0),
        rangeRow<&S::activePlayTrack, &D::activePlayTrack, S, D> ("activePlayTrack", 0, 12, 0),
        rangeRow<&S::activeSynthParamPage, &D::activeSynthParamPage, S, D> ("activeSynthParamPage", 0, 5, 0),
        rangeRow<&S::activeFxParamPage, &D::activeFxParamPage, S, D> ("activeFxParamPage", 0, 5, 0),
        rangeRow<&S::activeScalePage, &D::activeScalePage, S, D> ("activeScalePage", 0, 3, 0),
        rangeRow<&S::activeBankGroup, &D::activeBankGroup, S, D> ("activeBankGroup", 0, 1, 0),
        rangeRow<&S::trackMuteMask, &D::trackMuteMask, S, D> ("trackMuteMask", 0, 8191, 0),
        rangeRow<&S::trackSoloMask, &D::trackSoloMask, S, D> ("trackSoloMask", 0, 8191, 0),
        rangeRow<&S::activeSong, &D::activeSong, S, D> ("activeSong", 0, 15, 0),
        rangeRow<&S::songMode, &D::songMode, S, D> ("songMode", 0, 2, 0),
        rangeRow<&S::patternChangeMode, &D::patternChangeMode, S, D> ("patternChangeMode", 0, 2, 0),
        rangeRow<&S::midiTurboSpeed, &D::midiTurboSpeed, S, D> ("midiTurboSpeed", 0, 11, 0),
        rangeRow<&S::globalSlot, &D::globalSlot, S, D> ("globalSlot", 0, 3, 0),
        rangeRow<&S::gridMode, &D::gridMode, S, D> ("gridMode", 0, 1, 0),
        rangeRow<&S::fixedVelocityEnabled, &D::fixedVelocityEnabled, S, D> ("fixedVelocityEnabled", 0, 1, 0),
        rangeRow<&S::fixedVelocity, &D::fixedVelocity, S, D> ("fixedVelocity", 0, std::nullopt, 100),
        rangeRow<&S::samplerSource, &D::samplerSource, S, D> ("samplerSource", 0, 14, 0),
        rangeRow<&S::samplerThreshold, &D::samplerThreshold, S, D> ("samplerThreshold", 0, std::nullopt, 0),
        rangeRow<&S::samplerMonitor, &D::samplerMonitor, S, D> ("samplerMonitor", 0, 1, 0),
        rangeRow<&S::patternTempoEnabled, &D::patternTempoEnabled, S, D> ("patternTempoEnabled", 0, 1, 0),
    };
    // The wrapper gives checkRangeRows a callable with the destination first and the source
    // second, the argument order of the reader.
    checkRangeRows (rows, validSettings(), [] (D* d, const S* s) { return Korrim::Serializer::readSettings (d, s); });
}

TEST (KorrimProjectSerializer, GlobalsRangeTable)
{
    using S = Korrim::projectGlobalsStorage_v2_t;
    using D = Korrim::projectGlobals_t;
    // The midiChannel array has no row, as a row addresses a single member and the warning for the
    // array carries an index; its check is tested in GlobalsFieldsAreClamped. The USB modes have
    // no row because they have no range. Where -1 is the lowest value, the lower probe is -2.
    std::vector<RangeRow<S, D>> rows = {
        rangeRow<&S::clickEnabled, &D::clickEnabled, S, D> ("clickEnabled", 0, 1, 0),
        rangeRow<&S::clickNumerator, &D::clickNumerator, S, D> ("clickNumerator", 0, 15, 3),
        rangeRow<&S::clickDenominator, &D::clickDenominator, S, D> ("clickDenominator", 0, 4, 2),
        rangeRow<&S::clickPreroll, &D::clickPreroll, S, D> ("clickPreroll", 0, 16, 0),
        rangeRow<&S::clickVolume, &D::clickVolume, S, D> ("clickVolume", 0, std::nullopt, 64),
        rangeRow<&S::clickTonalEnabled, &D::clickTonalEnabled, S, D> ("clickTonalEnabled", 0, 1, 0),
        rangeRow<&S::clickPitch, &D::clickPitch, S, D> ("clickPitch", 0, std::nullopt, 64),
        rangeRow<&S::midiAutoChannel, &D::midiAutoChannel, S, D> ("midiAutoChannel", -1, 15, 8),
        rangeRow<&S::midiProgramChangeRxChannel, &D::midiProgramChangeRxChannel, S, D> ("midiProgramChangeRxChannel", -1, 15, -1),
        rangeRow<&S::midiProgramChangeTxChannel, &D::midiProgramChangeTxChannel, S, D> ("midiProgramChangeTxChannel", -1, 15, -1),
        rangeRow<&S::midiPerfChannel, &D::midiPerfChannel, S, D> ("midiPerfChannel", -1, 15, 7),
        rangeRow<&S::midiOutPortCfg, &D::midiOutPortCfg, S, D> ("midiOutPortCfg", 0, 2, 0),
        rangeRow<&S::midiThruPortCfg, &D::midiThruPortCfg, S, D> ("midiThruPortCfg", 0, 2, 0),
        rangeRow<&S::midiInputFilter, &D::midiInputFilter, S, D> ("midiInputFilter", 0, 3, 3),
        rangeRow<&S::midiOutputFilter, &D::midiOutputFilter, S, D> ("midiOutputFilter", 0, 3, 1),
        rangeRow<&S::midiEncoderOutputType, &D::midiEncoderOutputType, S, D> ("midiEncoderOutputType", 0, 1, 1),
        rangeRow<&S::midiSyncIn, &D::midiSyncIn, S, D> ("midiSyncIn", 0, 1, 1),
        rangeRow<&S::midiSyncOut, &D::midiSyncOut, S, D> ("midiSyncOut", 0, 1, 0),
        rangeRow<&S::midiTransportIn, &D::midiTransportIn, S, D> ("midiTransportIn", 0, 1, 1),
        rangeRow<&S::midiTransportOut, &D::midiTransportOut, S, D> ("midiTransportOut", 0, 1, 0),
        rangeRow<&S::midiProgramChangeIn, &D::midiProgramChangeIn, S, D> ("midiProgramChangeIn", 0, 1, 0),
        rangeRow<&S::midiProgramChangeOut, &D::midiProgramChangeOut, S, D> ("midiProgramChangeOut", 0, 1, 0),
        rangeRow<&S::midiNoteInputEnabled, &D::midiNoteInputEnabled, S, D> ("midiNoteInputEnabled", 0, 1, 1),
        rangeRow<&S::midiParamInputEnabled, &D::midiParamInputEnabled, S, D> ("midiParamInputEnabled", 0, 1, 1),
        rangeRow<&S::midiArpeggiatorOutputConf, &D::midiArpeggiatorOutputConf, S, D> ("midiArpeggiatorOutputConf", 0, 2, 0),
        rangeRow<&S::midiPadTrigOutputConf, &D::midiPadTrigOutputConf, S, D> ("midiPadTrigOutputConf", 0, 2, 1),
        rangeRow<&S::midiPadPressureOutputConf, &D::midiPadPressureOutputConf, S, D> ("midiPadPressureOutputConf", 0, 2, 1),
        rangeRow<&S::midiEncoderOutputConf, &D::midiEncoderOutputConf, S, D> ("midiEncoderOutputConf", 0, 2, 0),
        rangeRow<&S::midiMuteOutputConf, &D::midiMuteOutputConf, S, D> ("midiMuteOutputConf", 0, 2, 1),
        rangeRow<&S::midiOutputToTrkChannel, &D::midiOutputToTrkChannel, S, D> ("midiOutputToTrkChannel", 0, 1, 0),
        rangeRow<&S::kitReloadOnKitChange, &D::kitReloadOnKitChange, S, D> ("kitReloadOnKitChange", 0, 1, 0),
        rangeRow<&S::quantizedLiveRecord, &D::quantizedLiveRecord, S, D> ("quantizedLiveRecord", 0, 1, 0),
        rangeRow<&S::stepRecordMode, &D::stepRecordMode, S, D> ("stepRecordMode", 0, 1, 0),
        rangeRow<&S::trackMuteFromMainMask, &D::trackMuteFromMainMask, S, D> ("trackMuteFromMainMask", 0, 4095, 0),
        rangeRow<&S::trackMuteFromFxMask, &D::trackMuteFromFxMask, S, D> ("trackMuteFromFxMask", 0, 4095, 0),
        rangeRow<&S::auto_trk_switch, &D::auto_trk_switch, S, D> ("auto_trk_switch", 0, 1, 1),
        rangeRow<&S::usb_to_main_volume, &D::usb_to_main_volume, S, D> ("usb_to_main_volume", 0, 3, 0),
        rangeRow<&S::int_to_usb_volume, &D::int_to_usb_volume, S, D> ("int_to_usb_volume", 0, 5, 0),
    };
    checkRangeRows (rows, validGlobals(), [] (D* d, const S* s) { return Korrim::Serializer::readGlobals (d, s); });
}
