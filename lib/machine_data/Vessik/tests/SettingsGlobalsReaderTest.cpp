// The project settings and globals readers: field cases (stored value -> decoded value and the
// exact message), the coupled fields, the multi-map variants and wrong versions.

#include "vessik_storage/VessikSerializer.h"

#include "support/ReaderRangeRows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace
{
using namespace Vessik;

using tltest::maxLine;
using tltest::minLine;
using tltest::expectRowsAtTheirBounds;

/** A settings record that reads without a message. */
projectSettingsStorage_v5_t validSettings()
{
    projectSettingsStorage_v5_t s;
    // Clearing the whole record gives a stored zero to each field not set below. Zero lies inside
    // the ranges of those fields, so they add no message of their own to a case.
    std::memset (&s, 0, sizeof s);
    s.version = 5;
    // Tempo is the one ranged field that cannot stay zero, since its minimum is 3600. 14400 is
    // also its fallback, so for this field a case must compare the message as well as the value to
    // tell a kept value from a replaced one.
    s.tempo = 14400;
    // Channel 0 and volume 0 would be in range too. 15 and 100 are the values the reader falls
    // back to for these two fields.
    s.extMidiControlSettings.channel = 15;
    s.extMidiControlSettings.channelVolume = 100;
    return s;
}

/** A globals record that reads without a message. */
std::unique_ptr<projectGlobalsStorage_v11_t> validGlobals()
{
    auto g = std::make_unique<projectGlobalsStorage_v11_t>();
    std::memset (g.get(), 0, sizeof *g);
    // Among the numbers only the version has to be set: zero is inside every range of the globals
    // tables below, and a multi-map entry made of zero bytes reads without a message.
    g->version = 11;
    // Seven bytes are the six characters and their closing zero. A name that fails the reader's
    // check is replaced by a default and would disturb the cases that compare the output.
    std::memcpy (g->globalSlotName, "SLOT A", 7);
    return g;
}

// Makes the destination record for a read, with every byte zero, padding included. A non-zero
// default found in it afterwards must have been written by the reader, and allZero can tell
// whether a refused read left the record alone.
template <typename Decoded>
std::unique_ptr<Decoded> zeroed()
{
    auto d = std::make_unique<Decoded>();
    std::memset (d.get(), 0, sizeof (Decoded));
    return d;
}

// Looks at the raw bytes of the record instead of its fields, so a write to any field or to
// padding shows, provided the byte written is not zero. It relies on the record coming from
// zeroed, because stale bytes would count as writes.
template <typename T>
bool allZero (const T& record)
{
    const auto* b = reinterpret_cast<const std::uint8_t*> (&record);
    for (std::size_t i = 0; i < sizeof (T); ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// One stored change and what the reader must make of it. store alters a valid record, read picks
// the decoded value to compare, and what only labels a failure.
struct SettingsCase
{
    const char* what;
    std::function<void (projectSettingsStorage_v5_t&)> store;
    std::function<int (const projectSettings_t&)> read;
    int expected;
    // The complete text expected from the read, not a part of it. An empty string therefore
    // demands that the reader prints nothing.
    std::string output;
};

// Each case starts from a valid record and changes one field or one coupled pair, so any message
// comes from that change. Several values are picked to expose a wrong width or sign, such as the
// tempo, song mode and active song cases.
TEST (VessikSettingsReader, FieldCases)
{
    using S = projectSettingsStorage_v5_t;
    using D = projectSettings_t;
    // Width and sign show in the result. Song mode 0x10002 cut to 16 bits would be 2 and pass, and
    // active song 0x100 cut to 8 bits would be 0 and pass without a message. Tempo 0xFFFF must be
    // 65535 and break the maximum; read as signed it would be -1 and break the minimum. The same
    // goes for mute mask 0xFF, which must be 255 and not -1.
    const SettingsCase cases[] = {
        { "tempo above max", [] (S& s) { s.tempo = 36001; }, [] (const D& d) { return d.tempo; }, 14400, maxLine ("tempo", 36000) },
        { "tempo below min", [] (S& s) { s.tempo = 3599; }, [] (const D& d) { return d.tempo; }, 14400, minLine ("tempo", 3600) },
        { "tempo at min", [] (S& s) { s.tempo = 3600; }, [] (const D& d) { return d.tempo; }, 3600, "" },
        { "tempo at max", [] (S& s) { s.tempo = 36000; }, [] (const D& d) { return d.tempo; }, 36000, "" },
        { "tempo is unsigned", [] (S& s) { s.tempo = 0xFFFF; }, [] (const D& d) { return d.tempo; }, 14400, maxLine ("tempo", 36000) },
        { "pattern tempo from the record's end", [] (S& s) { s.patternTempoEnabled = 1; },
          [] (const D& d) { return d.patternTempoEnabled; }, 1, "" },
        { "channel 16", [] (S& s) { s.extMidiControlSettings.channel = 16; }, [] (const D& d) { return d.extMidiControlSettings.channel; },
          15, maxLine ("extMidiControlSettings.channel", 15) },
        { "channel -1", [] (S& s) { s.extMidiControlSettings.channel = -1; }, [] (const D& d) { return d.extMidiControlSettings.channel; },
          -1, "" },
        { "channel -2", [] (S& s) { s.extMidiControlSettings.channel = -2; }, [] (const D& d) { return d.extMidiControlSettings.channel; },
          15, minLine ("extMidiControlSettings.channel", -1) },
        { "track mute mask 64", [] (S& s) { s.trackMuteMask = 64; }, [] (const D& d) { return d.trackMuteMask; }, 0,
          maxLine ("trackMuteMask", 63) },
        { "track mute mask 0xFF has no min", [] (S& s) { s.trackMuteMask = 0xFF; }, [] (const D& d) { return d.trackMuteMask; }, 0,
          maxLine ("trackMuteMask", 63) },
        { "transpose -37", [] (S& s) { s.transpose = -37; }, [] (const D& d) { return d.transpose; }, 0, minLine ("transpose", -36) },
        { "transpose -36", [] (S& s) { s.transpose = -36; }, [] (const D& d) { return d.transpose; }, -36, "" },
        { "song mode as 32 bits", [] (S& s) { s.songMode = 0x10002; }, [] (const D& d) { return d.songMode; }, 0, maxLine ("songMode", 2) },
        { "active song as 16 bits", [] (S& s) { s.activeSong = 0x100; }, [] (const D& d) { return d.activeSong; }, 0,
          maxLine ("activeSong", 15) },
        { "edit track 6", [] (S& s) { s.activeEditTrack = 6; }, [] (const D& d) { return d.activeEditTrack; }, 0,
          maxLine ("activeEditTrack", 5) },
        { "multi-map octave -6", [] (S& s) { s.multiMapOctave = -6; }, [] (const D& d) { return d.multiMapOctave; }, 0,
          minLine ("multiMapOctave", -5) },
        { "channel volume 0x80 is signed", [] (S& s) { s.extMidiControlSettings.channelVolume = -128; },
          [] (const D& d) { return d.extMidiControlSettings.channelVolume; }, 100, minLine ("extMidiControlSettings.channelVolume", 0) },
        { "cc param 3 at -2", [] (S& s) { s.extMidiControlSettings.ccParams[3] = -2; },
          [] (const D& d) { return d.extMidiControlSettings.ccParams[3]; }, -1, minLine ("extMidiControlSettings.ccParams[i]", -1) },
        { "cc value 9 at 127", [] (S& s) { s.extMidiControlSettings.ccValues[9] = 127; },
          [] (const D& d) { return d.extMidiControlSettings.ccValues[9]; }, 127, "" },
        { "cc value 0 at -1", [] (S& s) { s.extMidiControlSettings.ccValues[0] = 0xFF; },
          [] (const D& d) { return d.extMidiControlSettings.ccValues[0]; }, 0, minLine ("extMidiControlSettings.ccValues[i]", 0) },
        { "enabled 1 clears multi-map mode",
          [] (S& s)
          {
              // Both values are in range, yet the mode reads as 0 with no message: an enabled
              // external control switches multi-map mode off silently.
              s.extMidiControlSettings.enabled = 1;
              s.multiMapMode = 1;
          },
          [] (const D& d) { return d.multiMapMode; }, 0, "" },
        { "enabled 2 keeps multi-map mode",
          [] (S& s)
          {
              // The value 2 is out of range, so enabled reads as 0 and the mode survives. The
              // reader thus decides the coupling on the decoded value, not the stored one. The
              // read lambda packs both fields into one number: mode 1 * 10 + enabled 0 = 10.
              s.extMidiControlSettings.enabled = 2;
              s.multiMapMode = 1;
          },
          [] (const D& d) { return d.multiMapMode * 10 + d.extMidiControlSettings.enabled; }, 10,
          maxLine ("extMidiControlSettings.enabled", 1) },
        { "multi-map mode out of range and enabled",
          [] (S& s)
          {
              // The mode would be cleared by the coupling anyway, but its range message must still
              // appear, so the clearing does not replace or skip the check.
              s.extMidiControlSettings.enabled = 1;
              s.multiMapMode = 3;
          },
          [] (const D& d) { return d.multiMapMode; }, 0, maxLine ("multiMapMode", 1) },
    };
    for (const auto& c : cases)
    {
        // Fresh records for each case keep one case's change from leaking into the next.
        auto s = validSettings();
        c.store (s);
        auto d = zeroed<projectSettings_t>();
        // The capture starts right before the read, so its text holds the messages of this one
        // call. The return value stays true even when fields are out of range, because a bad field
        // is replaced and does not fail the read.
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::readSettings (d.get(), &s)) << c.what;
        EXPECT_EQ (c.read (*d), c.expected) << c.what;
        EXPECT_EQ (out.text(), c.output) << c.what;
    }
}

// Every field of the settings reader's table: one past each limit reads as the default with its
// message, each limit itself reads as stored.
TEST (VessikSettingsReader, EveryFieldOfTheRangeTable)
{
    using S = projectSettingsStorage_v5_t;
    using D = projectSettings_t;
    // Marks a limit that a row does not have. It cannot clash with a real limit, as the ranges in
    // the table are far from the lowest 32-bit value.
    constexpr int none = INT32_MIN;
    // One field with its limits. store takes an int and narrows it to the width of the field, so a
    // row can be driven with values just outside its range as well as on it.
    struct Row
    {
        // The name as the message prints it. For array elements it holds the literal text [i], not
        // the index, so the row for ccParams[7] still expects ccParams[i].
        const char* path;
        std::function<void (S&, int)> store;
        std::function<int (const D&)> read;
        int min, max, fallback;
    };
    // The two masks have no minimum because they are unsigned. Channel volume and the cc arrays
    // have no maximum because they are judged as signed bytes, which end at 127. The cc stores go
    // through an unsigned byte: -1 is stored as 0xFF and still has to come out below the minimum
    // of ccValues.
    const Row rows[] = {
        { "tempo", [] (S& s, int v) { s.tempo = std::uint16_t (v); }, [] (const D& d) { return int (d.tempo); }, 3600, 36000, 14400 },
        { "patternTempoEnabled", [] (S& s, int v) { s.patternTempoEnabled = std::int8_t (v); },
          [] (const D& d) { return int (d.patternTempoEnabled); }, 0, 1, 0 },
        { "activeEditTrack", [] (S& s, int v) { s.activeEditTrack = std::int8_t (v); }, [] (const D& d) { return int (d.activeEditTrack); },
          0, 5, 0 },
        { "activePlayTrack", [] (S& s, int v) { s.activePlayTrack = std::int8_t (v); }, [] (const D& d) { return int (d.activePlayTrack); },
          0, 5, 0 },
        { "activeSynthParamPage", [] (S& s, int v) { s.activeSynthParamPage = std::int8_t (v); },
          [] (const D& d) { return int (d.activeSynthParamPage); }, 0, 27, 0 },
        { "activeFxParamPage", [] (S& s, int v) { s.activeFxParamPage = std::int8_t (v); },
          [] (const D& d) { return int (d.activeFxParamPage); }, 0, 27, 0 },
        { "activeCvParamPage", [] (S& s, int v) { s.activeCvParamPage = std::int8_t (v); },
          [] (const D& d) { return int (d.activeCvParamPage); }, 0, 27, 0 },
        { "activeScalePage", [] (S& s, int v) { s.activeScalePage = std::int8_t (v); }, [] (const D& d) { return int (d.activeScalePage); },
          0, 3, 0 },
        { "activeBankGroup", [] (S& s, int v) { s.activeBankGroup = std::int8_t (v); }, [] (const D& d) { return int (d.activeBankGroup); },
          0, 1, 0 },
        { "trackMuteMask", [] (S& s, int v) { s.trackMuteMask = std::uint8_t (v); }, [] (const D& d) { return int (d.trackMuteMask); },
          none, 63, 0 },
        { "activeSong", [] (S& s, int v) { s.activeSong = std::int16_t (v); }, [] (const D& d) { return int (d.activeSong); }, 0, 15, 0 },
        { "songMode", [] (S& s, int v) { s.songMode = v; }, [] (const D& d) { return int (d.songMode); }, 0, 2, 0 },
        { "transpose", [] (S& s, int v) { s.transpose = std::int16_t (v); }, [] (const D& d) { return int (d.transpose); }, -36, 36, 0 },
        { "patternChangeMode", [] (S& s, int v) { s.patternChangeMode = std::int8_t (v); },
          [] (const D& d) { return int (d.patternChangeMode); }, 0, 2, 0 },
        { "midiTurboSpeed", [] (S& s, int v) { s.midiTurboSpeed = std::int8_t (v); }, [] (const D& d) { return int (d.midiTurboSpeed); }, 0,
          11, 0 },
        { "globalSlot", [] (S& s, int v) { s.globalSlot = std::int8_t (v); }, [] (const D& d) { return int (d.globalSlot); }, 0, 3, 0 },
        { "gridMode", [] (S& s, int v) { s.gridMode = std::int8_t (v); }, [] (const D& d) { return int (d.gridMode); }, 0, 1, 0 },
        { "trackKbdTransposeMask", [] (S& s, int v) { s.trackKbdTransposeMask = std::uint8_t (v); },
          [] (const D& d) { return int (d.trackKbdTransposeMask); }, none, 63, 0 },
        { "multiMapMode", [] (S& s, int v) { s.multiMapMode = std::int8_t (v); }, [] (const D& d) { return int (d.multiMapMode); }, 0, 1,
          0 },
        { "multiMapOctave", [] (S& s, int v) { s.multiMapOctave = std::int8_t (v); }, [] (const D& d) { return int (d.multiMapOctave); },
          -5, 5, 0 },
        { "extMidiControlSettings.enabled", [] (S& s, int v) { s.extMidiControlSettings.enabled = std::int8_t (v); },
          [] (const D& d) { return int (d.extMidiControlSettings.enabled); }, 0, 1, 0 },
        { "extMidiControlSettings.channel", [] (S& s, int v) { s.extMidiControlSettings.channel = std::int8_t (v); },
          [] (const D& d) { return int (d.extMidiControlSettings.channel); }, -1, 15, 15 },
        { "extMidiControlSettings.channelVolume", [] (S& s, int v) { s.extMidiControlSettings.channelVolume = std::int8_t (v); },
          [] (const D& d) { return int (d.extMidiControlSettings.channelVolume); }, 0, none, 100 },
        { "extMidiControlSettings.ccParams[i]", [] (S& s, int v) { s.extMidiControlSettings.ccParams[7] = std::uint8_t (v); },
          [] (const D& d) { return int (d.extMidiControlSettings.ccParams[7]); }, -1, none, -1 },
        { "extMidiControlSettings.ccValues[i]", [] (S& s, int v) { s.extMidiControlSettings.ccValues[4] = std::uint8_t (v); },
          [] (const D& d) { return int (d.extMidiControlSettings.ccValues[4]); }, 0, none, 0 },
    };
    // Runs one read for a row and hands back both results: the decoded value as the return value
    // and the printed text through output.
    auto readAs = [] (const Row& r, int stored, std::string& output)
    {
        // The valid record has enabled at 0, which the multiMapMode row depends on: with enabled
        // at 1 its upper limit of 1 would be cleared to 0 and not read as stored.
        auto s = validSettings();
        r.store (s, stored);
        auto d = zeroed<D>();
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::readSettings (d.get(), &s)) << r.path;
        // The text is copied out while the capture still exists, since out ends with this lambda.
        output = out.text();
        return r.read (*d);
    };
    // The sentinel goes along with the rows so that a missing limit can be told from a real one.
    expectRowsAtTheirBounds (rows, none, readAs);
}

// Pins the order of the messages, which follows the reader's own sequence of checks and neither
// the storage layout nor the order of the assignments here. The expected text is one joined
// string, so swapping two checks in the reader fails the test.
TEST (VessikSettingsReader, MessagesFollowTheTableOrder)
{
    auto s = validSettings();
    // Only element 0 is bad; the other cc parameters are zero and in range, so the array adds a
    // single message, at the end.
    s.extMidiControlSettings.ccParams[0] = -5;
    s.tempo = 1;
    s.gridMode = 2;
    s.patternTempoEnabled = 2; // last in storage, tested second
    auto d = zeroed<projectSettings_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readSettings (d.get(), &s));
    EXPECT_EQ (out.text(), minLine ("tempo", 3600) + maxLine ("patternTempoEnabled", 1) + maxLine ("gridMode", 1) +
                               minLine ("extMidiControlSettings.ccParams[i]", -1));
}

// A refused read must leave the destination as it was. A wrong version is reported with the number
// found, while a null pointer returns false without any text.
TEST (VessikSettingsReader, WrongVersionAndNullWriteNothing)
{
    auto s = validSettings();
    s.version = 4;
    auto d = zeroed<projectSettings_t>();
    {
        // The inner scope ends this capture before the next one begins, so each expected text
        // belongs to a single call.
        StorageOutputCapture out;
        EXPECT_FALSE (Serializer::readSettings (d.get(), &s));
        EXPECT_EQ (out.text(), "ERROR! Serializer::readSettings() Wrong version: 4\n");
    }
    // Tempo alone would show a write here: a decoded 14400 leaves bytes that are not zero.
    EXPECT_TRUE (allZero (*d));

    auto g = validGlobals();
    g->version = 10;
    auto gd = zeroed<projectGlobals_t>();
    {
        StorageOutputCapture out;
        EXPECT_FALSE (Serializer::readGlobals (gd.get(), g.get()));
        EXPECT_EQ (out.text(), "ERROR! Serializer::readGlobals() Wrong version: 10\n");
    }
    EXPECT_TRUE (allZero (*gd));

    StorageOutputCapture out;
    // Restores the right version so that the null pointer is the only reason left for readSettings
    // to refuse.
    s.version = 5;
    EXPECT_FALSE (Serializer::readSettings (nullptr, &s));
    EXPECT_FALSE (Serializer::readSettings (d.get(), nullptr));
    // g still carries version 10, so the empty text below also shows that the null check comes
    // before the version check.
    EXPECT_FALSE (Serializer::readGlobals (nullptr, g.get()));
    EXPECT_EQ (out.text(), "");
}

// The counterpart of SettingsCase for the globals record, with the same rule that output is the
// whole expected text.
struct GlobalsCase
{
    const char* what;
    std::function<void (projectGlobalsStorage_v11_t&)> store;
    std::function<int (const projectGlobals_t&)> read;
    int expected;
    std::string output;
};

// Besides plain limits, this covers defaults that depend on the index and names that print in two
// ways. A bad midiChannel element falls back to its own index, so element 3 storing 20 reads as 3,
// and its message says [i]. The type of a cv output prints the real index, as in
// cvSettings[2].type.
TEST (VessikGlobalsReader, FieldCases)
{
    using S = projectGlobalsStorage_v11_t;
    using D = projectGlobals_t;
    // The voice mute mask differs from the track mute mask of the settings: it is signed here, so
    // -1 breaks a minimum of 0 and does not count as a large mask.
    const GlobalsCase cases[] = {
        { "midi channel 3 at 20", [] (S& g) { g.midiChannel[3] = 20; }, [] (const D& d) { return d.midiChannel[3]; }, 3,
          maxLine ("midiChannel[i]", 15) },
        { "midi channel 5 at -2", [] (S& g) { g.midiChannel[5] = -2; }, [] (const D& d) { return d.midiChannel[5]; }, 5,
          minLine ("midiChannel[i]", -1) },
        { "midi channel 0 at 9", [] (S& g) { g.midiChannel[0] = 9; }, [] (const D& d) { return d.midiChannel[0]; }, 9, "" },
        { "master tune -2200", [] (S& g) { g.masterTune = -2200; }, [] (const D& d) { return d.masterTune; }, -2200, "" },
        { "master tune 4400", [] (S& g) { g.masterTune = 4400; }, [] (const D& d) { return d.masterTune; }, 4400, "" },
        { "master tune -2201", [] (S& g) { g.masterTune = -2201; }, [] (const D& d) { return d.masterTune; }, 0,
          minLine ("masterTune", -2200) },
        { "click volume has no max", [] (S& g) { g.clickVolume = 127; }, [] (const D& d) { return d.clickVolume; }, 127, "" },
        { "click volume -1", [] (S& g) { g.clickVolume = -1; }, [] (const D& d) { return d.clickVolume; }, 64, minLine ("clickVolume", 0) },
        { "auto channel 16", [] (S& g) { g.midiAutoChannel = 16; }, [] (const D& d) { return d.midiAutoChannel; }, 8,
          maxLine ("midiAutoChannel", 15) },
        { "voice mute mask -1 here", [] (S& g) { g.voiceMuteFromMainMask = -1; }, [] (const D& d) { return d.voiceMuteFromMainMask; }, 0,
          minLine ("voiceMuteFromMainMask", 0) },
        { "live recording channel 2", [] (S& g) { g.midiTrkChannelLiveRecording = 2; },
          [] (const D& d) { return d.midiTrkChannelLiveRecording; }, 1, maxLine ("midiTrkChannelLiveRecording", 1) },
        { "cv 1 volt1 10001", [] (S& g) { g.cvSettings[1].volt1 = 10001; }, [] (const D& d) { return d.cvSettings[1].volt1; }, 1000,
          maxLine ("cvSettings[i].volt1", 10000) },
        { "cv 3 note1 -1", [] (S& g) { g.cvSettings[3].note1 = -1; }, [] (const D& d) { return d.cvSettings[3].note1; }, 72,
          minLine ("cvSettings[i].note1", 0) },
        { "cv note1 lands before volt0",
          [] (S& g)
          {
              // Two neighbouring fields get values that cannot be mistaken for each other. The
              // read lambda combines them as 70 * 100 + (-5) = 6995; if the reader swapped them,
              // the result would be -5 * 100 + 70 = -430.
              g.cvSettings[0].note1 = 70;
              g.cvSettings[0].volt0 = -5;
          },
          [] (const D& d) { return d.cvSettings[0].note1 * 100 + d.cvSettings[0].volt0; }, 6995, "" },
        { "cv 2 type 7", [] (S& g) { g.cvSettings[2].type = 7; }, [] (const D& d) { return d.cvSettings[2].type; }, 1,
          maxLine ("cvSettings[2].type", 6) },
        { "usb cc mode out 11", [] (S& g) { g.usb_cc_mode_out = 11; }, [] (const D& d) { return d.usb_cc_mode_out; }, 0,
          maxLine ("usb_cc_mode_out", 10) },
        { "usb to main volume 3", [] (S& g) { g.usb_to_main_volume = 3; }, [] (const D& d) { return d.usb_to_main_volume; }, 3, "" },
    };
    for (const auto& c : cases)
    {
        auto g = validGlobals();
        c.store (*g);
        auto d = zeroed<projectGlobals_t>();
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::readGlobals (d.get(), g.get())) << c.what;
        EXPECT_EQ (c.read (*d), c.expected) << c.what;
        // An exact comparison, so a second message from an untouched field fails the case too.
        EXPECT_EQ (out.text(), c.output) << c.what;
    }
}

// Every scalar field, CV field and output type of the globals reader's tables: one past each limit
// reads as the default with its message, each limit itself reads as stored.
TEST (VessikGlobalsReader, EveryFieldOfTheRangeTables)
{
    using S = projectGlobalsStorage_v11_t;
    using D = projectGlobals_t;
    // Stands for a limit that the row does not have, as in the settings table; here clickVolume
    // and clickPitch have no maximum.
    constexpr int none = INT32_MIN;
    struct Row
    {
        const char* path;
        std::function<void (S&, int)> store;
        std::function<int (const D&)> read;
        int min, max, fallback;
    };
// Builds a row from one field expression, used for both the store and the read. The path is a
// separate argument because messages print [i] where the field needs a real index.
// remove_reference_t matters for midiChannel[4]: decltype of a subscript is a reference type, and
// the cast has to be to the plain element type.
#define ROW(path, field, min, max, fallback)                                                                \
    Row                                                                                                     \
    {                                                                                                       \
        path, [] (S& g, int v) { g.field = static_cast<std::remove_reference_t<decltype (g.field)>> (v); }, \
            [] (const D& d) { return int (d.field); }, min, max, fallback                                   \
    }
    // The midiChannel row uses element 4 and therefore falls back to 4. The shared cv fields are
    // tried on output 2 alone, but type has a row for each output, since the defaults differ: 5,
    // 0, 1 and 0.
    const Row rows[] = {
        ROW ("clickEnabled", clickEnabled, 0, 1, 0),
        ROW ("clickNumerator", clickNumerator, 0, 15, 3),
        ROW ("clickDenominator", clickDenominator, 0, 4, 2),
        ROW ("clickPreroll", clickPreroll, 0, 16, 0),
        ROW ("clickVolume", clickVolume, 0, none, 64),
        ROW ("clickTonalEnabled", clickTonalEnabled, 0, 1, 0),
        ROW ("clickPitch", clickPitch, 0, none, 64),
        ROW ("midiAutoChannel", midiAutoChannel, -1, 15, 8),
        ROW ("midiChannel[i]", midiChannel[4], -1, 15, 4),
        ROW ("midiProgramChangeRxChannel", midiProgramChangeRxChannel, -1, 15, -1),
        ROW ("midiProgramChangeTxChannel", midiProgramChangeTxChannel, -1, 15, -1),
        ROW ("midiPerfChannel", midiPerfChannel, -1, 15, 7),
        ROW ("midiOutPortCfg", midiOutPortCfg, 0, 2, 0),
        ROW ("midiThruPortCfg", midiThruPortCfg, 0, 2, 0),
        ROW ("midiInputFilter", midiInputFilter, 0, 3, 3),
        ROW ("midiOutputFilter", midiOutputFilter, 0, 3, 1),
        ROW ("midiEncoderOutputType", midiEncoderOutputType, 0, 1, 1),
        ROW ("midiSyncIn", midiSyncIn, 0, 1, 1),
        ROW ("midiSyncOut", midiSyncOut, 0, 1, 0),
        ROW ("midiTransportIn", midiTransportIn, 0, 1, 1),
        ROW ("midiTransportOut", midiTransportOut, 0, 1, 0),
        ROW ("midiProgramChangeIn", midiProgramChangeIn, 0, 1, 0),
        ROW ("midiProgramChangeOut", midiProgramChangeOut, 0, 1, 0),
        ROW ("midiNoteInputEnabled", midiNoteInputEnabled, 0, 1, 1),
        ROW ("midiParamInputEnabled", midiParamInputEnabled, 0, 1, 1),
        ROW ("midiJoystickOutputConf", midiJoystickOutputConf, 0, 2, 1),
        ROW ("midiArpeggiatorOutputConf", midiArpeggiatorOutputConf, 0, 2, 0),
        ROW ("midiKeyboardOutputConf", midiKeyboardOutputConf, 0, 2, 1),
        ROW ("midiEncoderOutputConf", midiEncoderOutputConf, 0, 2, 0),
        ROW ("midiMuteOutputConf", midiMuteOutputConf, 0, 2, 1),
        ROW ("midiSequencerOutputConf", midiSequencerOutputConf, 0, 2, 0),
        ROW ("midiOutputToTrkChannel", midiOutputToTrkChannel, 0, 1, 0),
        ROW ("masterTune", masterTune, -2200, 4400, 0),
        ROW ("kitReloadOnKitChange", kitReloadOnKitChange, 0, 1, 0),
        ROW ("quantizedLiveRecord", quantizedLiveRecord, 0, 1, 0),
        ROW ("stepRecordMode", stepRecordMode, 0, 1, 0),
        ROW ("voiceMuteFromMainMask", voiceMuteFromMainMask, 0, 15, 0),
        ROW ("voiceMuteFromFxMask", voiceMuteFromFxMask, 0, 15, 0),
        ROW ("midiTrkChannelLiveRecording", midiTrkChannelLiveRecording, 0, 1, 1),
        ROW ("cvSettings[i].note0", cvSettings[2].note0, 0, 127, 60),
        ROW ("cvSettings[i].volt0", cvSettings[2].volt0, -10000, 10000, 0),
        ROW ("cvSettings[i].note1", cvSettings[2].note1, 0, 127, 72),
        ROW ("cvSettings[i].volt1", cvSettings[2].volt1, -10000, 10000, 1000),
        ROW ("cvSettings[i].trigPolarity", cvSettings[2].trigPolarity, 0, 1, 0),
        ROW ("cvSettings[i].trigLevel", cvSettings[2].trigLevel, 0, 10000, 5000),
        ROW ("cvSettings[i].trigLength", cvSettings[2].trigLength, 0, 127, 32),
        ROW ("cvSettings[i].valueRangeMin", cvSettings[2].valueRangeMin, -10000, 10000, 0),
        ROW ("cvSettings[i].valueRangeMax", cvSettings[2].valueRangeMax, -10000, 10000, 5000),
        ROW ("cvSettings[0].type", cvSettings[0].type, 0, 6, 5),
        ROW ("cvSettings[1].type", cvSettings[1].type, 0, 6, 0),
        ROW ("cvSettings[2].type", cvSettings[2].type, 0, 6, 1),
        ROW ("cvSettings[3].type", cvSettings[3].type, 0, 6, 0),
        ROW ("usb_cc_mode_in", usb_cc_mode_in, 0, 9, 0),
        ROW ("usb_cc_mode_out", usb_cc_mode_out, 0, 10, 0),
        ROW ("usb_to_main_volume", usb_to_main_volume, 0, 3, 0),
        ROW ("int_to_usb_volume", int_to_usb_volume, 0, 5, 0),
    };
#undef ROW
    // Same contract as in the settings table: the decoded value is returned and the text goes out
    // through output, from fresh records on each call.
    auto readAs = [] (const Row& r, int stored, std::string& output)
    {
        auto g = validGlobals();
        r.store (*g, stored);
        auto d = zeroed<D>();
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::readGlobals (d.get(), g.get())) << r.path;
        output = out.text();
        return r.read (*d);
    };
    expectRowsAtTheirBounds (rows, none, readAs);
}

// Shows that the reader goes through the cv outputs twice: first the shared fields of every
// output, then the four types. The bad trigLength sits in the last output, yet its message comes
// before the one for the type of output 0.
TEST (VessikGlobalsReader, CvTypesPrintTheirIndexAndKeepTheirOwnDefaults)
{
    auto g = validGlobals();
    for (auto& cv : g->cvSettings)
        cv.type = -1;
    g->cvSettings[3].trigLength = 128; // the nine fields of every output come before the types
    auto d = zeroed<projectGlobals_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readGlobals (d.get(), g.get()));
    EXPECT_EQ (out.text(), maxLine ("cvSettings[i].trigLength", 127) + minLine ("cvSettings[0].type", 0) +
                               minLine ("cvSettings[1].type", 0) + minLine ("cvSettings[2].type", 0) + minLine ("cvSettings[3].type", 0));
    // The same bad value -1 gives a different result for each output, so one common default for
    // the types would fail here.
    EXPECT_EQ (d->cvSettings[0].type, 5);
    EXPECT_EQ (d->cvSettings[1].type, 0);
    EXPECT_EQ (d->cvSettings[2].type, 1);
    EXPECT_EQ (d->cvSettings[3].type, 0);
    EXPECT_EQ (d->cvSettings[3].trigLength, 32);
}

// The sixteen characters leave no room for a closing zero, which makes the name too long. The
// default is then copied over the start of what was already decoded, and the tail is not cleared.
TEST (VessikGlobalsReader, SlotNameReplacedOverItsStart)
{
    auto g = validGlobals();
    std::memcpy (g->globalSlotName, "ABCDEFGHIJKLMNOP", 16);
    auto d = zeroed<projectGlobals_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readGlobals (d.get(), g.get()));
    EXPECT_EQ (out.text(), "String too long: ABCDEFGHIJKLMNOP\n");
    EXPECT_STREQ (d->globalSlotName, "GLOBAL SLOT");
    // GLOBAL SLOT takes 11 characters and a closing zero, which covers bytes 0 to 11. Bytes 12 to
    // 15 still hold MNOP. The length is passed explicitly because no closing zero follows them.
    EXPECT_EQ (std::string (d->globalSlotName + 12, 4), "MNOP"); // the rest keeps what was copied

    // Length is not the only ground for replacement: this name is closed after five characters and
    // is replaced as well, whereas SLOT A is kept. The six bytes copied include the zero, and a
    // new destination keeps the earlier result out of the comparison.
    std::memcpy (g->globalSlotName, "lower\0", 6);
    auto d2 = zeroed<projectGlobals_t>();
    ASSERT_TRUE (Serializer::readGlobals (d2.get(), g.get()));
    EXPECT_STREQ (d2->globalSlotName, "GLOBAL SLOT");
}

// One multi-map entry as raw bytes before and after the read. Both vectors must hold 16 values,
// because the test copies and compares that many.
struct MultiMapCase
{
    const char* what;
    std::vector<std::int8_t> stored;   // 16 bytes
    std::vector<std::int8_t> expected; // 16 bytes
    std::string output;
};

// The function in byte 2 decides how the bytes from 8 on are read: 1 uses five of them, 2 uses six
// and 3 uses four. What the chosen function does not use comes out as zero, and so do bytes 3 to
// 7.
TEST (VessikGlobalsReader, MultiMapEntriesByFunction)
{
    const std::string e = "multiMapEntries[i].";
    // In the first case function 4 is above 3 and becomes 0, so the sevens behind it are dropped
    // without being checked. In the internal note trigger case all six parameters are bad: 6, -1,
    // 13, -2, 33, -1 turn into -1, 64, 1, -1, 0, 0, with six messages in that order, and the two
    // nines after them vanish.
    const MultiMapCase cases[] = {
        { "function 4",
          { 9, 3, 4, 1, 1, 1, 1, 1, 7, 7, 7, 7, 7, 7, 7, 7 },
          { 9, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          maxLine ((e + "function").c_str(), 3) },
        { "function 0", { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "" },
        { "pattern start",
          { 1, 2, 1, 5, 5, 5, 5, 5, 3, 17, -36, 12, 2, 9, 9, 9 },
          { 1, 2, 1, 0, 0, 0, 0, 0, 3, 0, -36, 12, 2, 0, 0, 0 },
          maxLine ((e + "patternStartParams.patternIncrement").c_str(), 16) },
        { "pattern start defaults",
          { 0, 0, 1, 0, 0, 0, 0, 0, -2, 0, 0, -13, 3, 0, 0, 0 },
          { 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0 },
          minLine ((e + "patternStartParams.pattern").c_str(), -1) + minLine ((e + "patternStartParams.transposeIncrement").c_str(), -12) +
              maxLine ((e + "patternStartParams.changeMode").c_str(), 2) },
        { "internal note trigger",
          { 0, 1, 2, 0, 0, 0, 0, 0, 6, -1, 13, -2, 33, -1, 9, 9 },
          { 0, 1, 2, 0, 0, 0, 0, 0, -1, 64, 1, -1, 0, 0, 0, 0 },
          maxLine ((e + "noteTrigIntParams.track").c_str(), 5) + minLine ((e + "noteTrigIntParams.note").c_str(), 0) +
              maxLine ((e + "noteTrigIntParams.noteIncrement").c_str(), 12) + minLine ((e + "noteTrigIntParams.soundSlot").c_str(), -1) +
              maxLine ((e + "noteTrigIntParams.soundSlotIncrement").c_str(), 32) +
              minLine ((e + "noteTrigIntParams.fixedVelocity").c_str(), 0) },
        { "external note trigger",
          { 0, 1, 3, 0, 0, 0, 0, 0, 15, 127, -12, 100, 9, 9, 9, 9 },
          { 0, 1, 3, 0, 0, 0, 0, 0, 15, 127, -12, 100, 0, 0, 0, 0 },
          "" },
        { "range length -1",
          { 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          minLine ((e + "rangeLen").c_str(), 0) },
    };
    for (const auto& c : cases)
    {
        auto g = validGlobals();
        // Only this entry is filled. The others stay zero, which reads as function 0 without a
        // message, so the text belongs to entry 77 alone.
        std::memcpy (&g->multiMapEntries[77], c.stored.data(), 16);
        auto d = zeroed<projectGlobals_t>();
        StorageOutputCapture out;
        ASSERT_TRUE (Serializer::readGlobals (d.get(), g.get())) << c.what;
        // Comparing raw bytes instead of fields also covers those the chosen function does not
        // use, which a comparison by field would miss.
        EXPECT_EQ (std::vector<std::int8_t> (reinterpret_cast<const std::int8_t*> (&d->multiMapEntries[77]),
                                             reinterpret_cast<const std::int8_t*> (&d->multiMapEntries[77]) + 16),
                   c.expected)
            << c.what;
        EXPECT_EQ (out.text(), c.output) << c.what;
    }
}

// Each number stored here is in range and differs both from zero and from the field's default. A
// field that was skipped, replaced or put in the wrong place would therefore show up in its
// comparison.
TEST (VessikGlobalsReader, FieldsLandInTheirDecodedPlaces)
{
    auto g = validGlobals();
    g->clickNumerator = 7;
    g->midiPerfChannel = 12;
    g->midiOutputToTrkChannel = 1;
    g->kitReloadOnKitChange = 1;
    g->usb_cc_mode_in = 9;
    g->int_to_usb_volume = 5;
    // The lowest allowed value, far from the default of 5000, and it has to keep its sign on the
    // way through.
    g->cvSettings[1].valueRangeMax = -10000;
    auto d = zeroed<projectGlobals_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readGlobals (d.get(), g.get()));
    EXPECT_EQ (out.text(), "");
    EXPECT_STREQ (d->globalSlotName, "SLOT A");
    EXPECT_EQ (d->clickNumerator, 7);
    EXPECT_EQ (d->midiPerfChannel, 12);
    EXPECT_EQ (d->midiOutputToTrkChannel, 1);
    EXPECT_EQ (d->kitReloadOnKitChange, 1);
    EXPECT_EQ (d->usb_cc_mode_in, 9);
    EXPECT_EQ (d->int_to_usb_volume, 5);
    EXPECT_EQ (d->cvSettings[1].valueRangeMax, -10000);
}

} // namespace
