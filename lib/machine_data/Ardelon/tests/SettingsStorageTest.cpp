/*
 * Checks how settings records of versions 0 to 2 become a settings_t, and when a client is told.
 * SimArdelon builds a record, settingsFrom turns it into a host-order container, and the content
 * is then read directly with readSettings or through readSettingsContainer, which hands it to the
 * client given to the Serializer. distinctSettings supplies the input for all the tests, and its
 * values reappear as literals in the expectations, so a change there has to be repeated in them.
 */
#include "ArdelonStorageSupport.h"

#include "ardelon_storage/ArdelonSerializer.h"

#include "zandorix/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace ardelontest;
using Ardelon::Serializer;

// Keeps a copy of each result, so a test can count the deliveries and compare the content after
// the call has returned.
struct RecordingClient : Ardelon::UpdateSettingsAsync::Client
{
    std::vector<Ardelon::settings_t> received;
    void handleResult (const Ardelon::settings_t& settings) override { received.push_back (settings); }
};

SimArdelon::Settings distinctSettings()
{
    SimArdelon::Settings s;
    s.active = 1;
    s.fxActiveOnChannels = 2;
    s.presetSlot = 17;
    s.tempo = 36000; // above 32767: an unsigned word
    s.turboSpeed = 5;
    s.midiChannel = -1;
    s.midiOutPortCfg = 2;
    s.midiThruPortCfg = 1;
    s.midiInputFilter = 2;
    s.midiOutputFilter = 1;
    s.midiEncoderOutputType = 0;
    s.midiSyncIn = 1;
    s.midiSyncOut = 1;
    s.midiProgramChangeIn = 1;
    s.midiProgramChangeOut = 1;
    s.midiParamInputEnabled = 1;
    s.noteInputEnabled = 1;
    s.midiEncoderOutputConf = 1;
    s.inputLevel = 3;
    s.gateMode = 1;
    // The two ports differ in every value, so a mix-up of A and B shows. The last two values of
    // each have no entry in the offset list of the next test.
    s.controlA = { 1, -5500, 5400, -12, 4321, -300, 5000, 4, 0x7777, 0x6666 };
    s.controlB = { 3, 1234, -5000, 77, -4321, 300, -5001, 5, 0x5555, 0x4444 };
    s.activeAtStart = 0;
    s.analogIoMode = 4;
    s.knobMode = 1;
    s.usbMode = 2;
    s.text = "SETTINGS TEXT";
    s.inputChannels = 1;
    s.outputChannels = 0;
    s.usbToMain = 3;
    s.fxOnUsbAudio = 2;
    s.adc2Gain = 5;
    return s;
}

TEST (ArdelonSettingsStorage, EveryVersionLandsOnTheStorageOffsets)
{
    const auto s = distinctSettings();
    for (std::uint32_t version = 0; version <= 2; ++version)
    {
        SCOPED_TRACE (version);
        const auto record = SimArdelon::settingsRecord (s, version);
        // Each version is one byte longer than the one before: 116, 117 and 118.
        ASSERT_EQ (record.size(), 116u + version);
        const auto host = settingsFrom (record);
        EXPECT_EQ (std::memcmp (host.get(), "SLAZ", 4), 0);
        Ardelon::settings_t read {};
        ASSERT_EQ (Serializer::readSettings (read, *host), 0);
        struct Field
        {
            std::int32_t offset;
            std::int32_t expected;
        };
        // The offsets are bytes into settings_t, four per field, in the order in which
        // distinctSettings sets the values. They skip 156 to 187, the gap that the settings rows
        // of the parameter table leave. The tempo has to be widened as unsigned, since 36000 read
        // as a signed 16-bit word would be -29536, while the -1 of the MIDI channel has to keep
        // its sign.
        const Field fields[] = {
            { 0, 1 },
            { 188, 2 },
            { 12, 17 },
            { 8, 36000 },
            { 32, 5 },
            { 36, -1 },
            { 40, 2 },
            { 44, 1 },
            { 48, 2 },
            { 52, 1 },
            { 56, 0 },
            { 60, 1 },
            { 64, 1 },
            { 68, 1 },
            { 72, 1 },
            { 76, 1 },
            { 80, 1 },
            { 84, 1 },
            { 16, 3 },
            { 20, 1 },
            { 88, 1 },
            { 92, -5500 },
            { 96, 5400 },
            { 100, -12 },
            { 104, 4321 },
            { 108, -300 },
            { 112, 5000 },
            { 116, 4 },
            { 120, 3 },
            { 124, 1234 },
            { 128, -5000 },
            { 132, 77 },
            { 136, -4321 },
            { 140, 300 },
            { 144, -5001 },
            { 148, 5 },
            { 4, 0 },
            { 24, 4 },
            { 28, 1 },
            { 152, 2 },
            { 192, 1 },
            { 196, 0 },
            { 200, 3 },
            { 204, version == 0 ? 0 : 2 }, // version 0 takes the default of "FX on USB Audio"
            { 208, version == 2 ? 5 : 0 }, // "ADC2 Gain" only in version 2
        };
        for (const auto& f : fields)
            EXPECT_EQ (*Ardelon::settingsField (read, f.offset), f.expected) << "offset " << f.offset;
        EXPECT_STREQ (read.text, "SETTINGS TEXT");
    }
}

TEST (ArdelonSettingsStorage, TempoAndPresetSlotHaveTheirFloors)
{
    auto s = distinctSettings();
    s.tempo = 100;
    s.presetSlot = -5;
    const auto host = settingsFrom (SimArdelon::settingsRecord (s, 2));
    Ardelon::settings_t read {};
    ASSERT_EQ (Serializer::readSettings (read, *host), 0);
    // Values under the floor are raised and the record is still accepted: 100 becomes 3600 and -5
    // becomes -1.
    EXPECT_EQ (read.tempo, 3600);
    EXPECT_EQ (read.preset, -1);

    s.text = std::string (32, 'T'); // 32 bytes, no terminator in the record
    ASSERT_EQ (Serializer::readSettings (read, *settingsFrom (SimArdelon::settingsRecord (s, 2))), 0);
    // The explicit length of 32 avoids relying on a terminator, which the record does not contain.
    EXPECT_EQ (std::string (read.text, 32), std::string (32, 'T'));
}

TEST (ArdelonSettingsStorage, CheckCodesAndTheClient)
{
    using SimArdelon::Fault;
    const auto sound = SimArdelon::settingsRecord (distinctSettings(), 2);
    // Any of the three totals passes for any version, as the instrument's records are read.
    auto version0AsLong = SimArdelon::settingsRecord (distinctSettings(), 0);
    // The padded record is 118 bytes long, so its size field becomes 118 - 8 = 110. Resealing has
    // to come after both changes, because a CRC that no longer matches ends in code 4.
    version0AsLong.resize (118, 0);
    Zandorix::writeBe32 (version0AsLong.data() + 4, 110);
    SimArdelon::resealRecord (version0AsLong);
    struct Case
    {
        const char* what;
        Bytes record;
        int code;
    };
    const Case cases[] = {
        { "sound", sound, 0 },
        { "version 0", SimArdelon::settingsRecord (distinctSettings(), 0), 0 },
        { "version 0 with the size of version 2", version0AsLong, 0 },
        { "bad magic", SimArdelon::breakRecord (sound, Fault::badMagic), 1 },
        { "bad magic and CRC", SimArdelon::breakRecord (SimArdelon::breakRecord (sound, Fault::changedValueByte), Fault::badMagic), 1 },
        { "version 3",
          [&]
          {
              auto r = sound;
              // 3 is the first version past the known ones. The CRC is left as it was, and the
              // expected code is still 3 and not 4.
              Zandorix::writeBe32 (r.data() + 8, 3);
              return r;
          }(),
          3 },
        { "size", SimArdelon::breakRecord (sound, Fault::badSize), 2 },
        { "value byte", SimArdelon::breakRecord (sound, Fault::changedValueByte), 4 },
        { "text byte", SimArdelon::breakRecord (sound, Fault::changedNameByte), 4 },
        { "little-endian CRC", SimArdelon::breakRecord (sound, Fault::littleEndianCrc), 4 },
        { "short", SimArdelon::breakRecord (sound, Fault::shortRecord), 4 },
    };
    for (const auto& c : cases)
    {
        const auto host = settingsFrom (c.record);
        EXPECT_EQ (Serializer::testSettings (*host), c.code) << c.what;
        RecordingClient client;
        Serializer (&client).readSettingsContainer (host);
        // An accepted record reaches the client exactly once and a rejected one not at all; the
        // reason for a rejection comes from testSettings.
        EXPECT_EQ (client.received.size(), c.code == 0 ? 1u : 0u) << c.what;
        if (c.code == 0)
        {
            Ardelon::settings_t direct {};
            Serializer::readSettings (direct, *host);
            EXPECT_EQ (std::memcmp (&client.received.front(), &direct, sizeof direct), 0);
        }
    }
    RecordingClient client;
    // A null container has to be passed over without a call to the client.
    Serializer (&client).readSettingsContainer (nullptr);
    EXPECT_TRUE (client.received.empty());
}

TEST (ArdelonSettingsStorage, ConverterSwapsOnlyTheWords)
{
    const auto record = SimArdelon::settingsRecord (distinctSettings(), 2);
    const auto host = settingsFrom (record);
    // The tempo word (payload 3) and a word of port B (payload 43) in host order; the bytes beside stay.
    std::uint16_t tempo = 0, cvZeroB = 0;
    // Both words start at odd payload offsets, so they are copied out with memcpy instead of being
    // read through a pointer that could be misaligned.
    std::memcpy (&tempo, host->payload + 3, 2);
    std::memcpy (&cvZeroB, host->payload + 43, 2);
    EXPECT_EQ (tempo, 36000);
    EXPECT_EQ (cvZeroB, 1234);
    EXPECT_EQ (std::memcmp (host->payload + 65, "SETTINGS TEXT", 13), 0);
    Ardelon::Settings_storage_container back;
    // Swapping back with true has to reproduce the whole record, which also covers the words not
    // looked at above.
    Ardelon::byteSwapSettingsStorageContainer (host.get(), &back, true);
    EXPECT_EQ (std::memcmp (&back, record.data(), record.size()), 0);
}

} // namespace
