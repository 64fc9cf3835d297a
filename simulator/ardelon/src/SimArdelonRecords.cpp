/*
 * Builds big-endian preset and settings records byte by byte, and damages finished ones on
 * request. Both kinds start with a 16-byte header: magic at 0, size at 4, version at 8 and CRC at
 * 12. The builders allocate a zeroed buffer of the version's size, fill in header and contents,
 * and seal the CRC last, because it covers all bytes after the header. Preset values go where
 * presetPosition puts them, while settings have fixed offsets that later versions extend at the
 * end. breakRecord starts from such a sealed record and leaves the rest of it intact, so the
 * damage stands alone.
 */
#include "sim_ardelon/SimArdelonRecords.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace SimArdelon
{

namespace
{
constexpr std::uint8_t presetMagic[4] = { 'Z', 'A', 'L', 'P' };
constexpr std::uint8_t settingsMagic[4] = { 'Z', 'A', 'L', 'S' };
constexpr std::size_t headerSize = 16;
constexpr std::size_t nameAt = 16;
constexpr std::size_t valuesAt = 48;
constexpr std::size_t payloadAt = 16;

// The position columns of the preset layouts, by storage index (-1: the version has no place).
constexpr int version3[numPresetValues] = { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                            24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 43, 44, 45, 46, 35, 36, 37, 38, 39, 40, 41, 42 };
// Index 14 has no place here, so the indexes after it sit one position lower than in version 3:
// index 15 is at 14, and index 35 at 42 instead of 43.
constexpr int version2[numPresetValues] = { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, -1, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                            23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 42, 43, 44, 45, 34, 35, 36, 37, 38, 39, 40, 41 };
// Agrees with version 2 up to index 34 and has no place for later indexes. Version 0 uses this
// table too, counting bytes instead of words.
constexpr int version1[numPresetValues] = { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, -1, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                            23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };

// The settings payload's 16-bit words: the tempo and the two control input blocks of ten words.
constexpr std::size_t tempoAt = 3;
// Byte offsets from the start of the payload, not word indexes: block A covers bytes 21 to 40,
// block B 41 to 60, and single bytes resume at 61.
constexpr std::size_t controlAAt = 21;
constexpr std::size_t controlBAt = 41;

// The buffer must already have its final length, because the size field is taken from it and
// counts the bytes after that field: a 142-byte record stores 134. The CRC at offset 12 is left
// for resealRecord.
void writeHeader (Bytes& r, const std::uint8_t magic[4], std::uint32_t version)
{
    std::copy (magic, magic + 4, r.begin());
    Zandorix::writeBe32 (r.data() + 4, static_cast<std::uint32_t> (r.size() - 8));
    Zandorix::writeBe32 (r.data() + 8, version);
}

// Copies without padding or terminator, so the caller's buffer must already be zero where a short
// text ends. A text of 32 bytes fills the field with no zero after it.
void writeText (Bytes& r, std::size_t at, const std::string& text)
{
    for (std::size_t i = 0; i < 32 && i < text.size(); ++i)
        r[at + i] = static_cast<std::uint8_t> (text[i]);
}

bool isPreset (const Bytes& r) { return r.size() >= 4 && std::equal (presetMagic, presetMagic + 4, r.begin()); }
} // namespace

// Takes the low bit of a byte first and inverts the register at the end, so a length of 0 gives 0.
std::uint32_t crc32 (const std::uint8_t* data, std::size_t length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

// The header is outside the CRC, so a changed magic, size or version still matches without
// resealing. Anything shorter than a header is left alone.
void resealRecord (Bytes& record)
{
    if (record.size() >= headerSize)
        Zandorix::writeBe32 (record.data() + 12, crc32 (record.data() + headerSize, record.size() - headerSize));
}

// The values start at byte 48: version 0 has 42 single bytes (90 in all), versions 1 and 2 have 46
// words (140), and version 3 has 47 words (142). An unknown version gives 0, which makes
// presetRecord return an empty record.
std::size_t presetRecordSize (std::uint32_t version)
{
    switch (version)
    {
        case 0: return 90;
        case 1:
        case 2: return 140;
        case 3: return 142;
        default: return 0;
    }
}

// The 16-byte header and 100 payload bytes make 116, and versions 1 and 2 add one byte each.
std::size_t settingsRecordSize (std::uint32_t version) { return version <= 2 ? 116 + version : 0; }

int presetPosition (std::uint32_t version, std::size_t storageIndex)
{
    if (storageIndex >= numPresetValues)
        return -1;
    switch (version)
    {
        // The result already includes the 48 bytes before the values, unlike the word positions of
        // the other versions: index 15 gives 48 + 14 = 62.
        case 0: return version1[storageIndex] < 0 ? -1 : 48 + version1[storageIndex];
        case 1: return version1[storageIndex];
        case 2: return version2[storageIndex];
        case 3: return version3[storageIndex];
        default: return -1;
    }
}

Bytes presetRecord (const Preset& preset, std::uint32_t version)
{
    Bytes r (presetRecordSize (version), 0);
    if (r.empty())
        return r;
    writeHeader (r, presetMagic, version);
    writeText (r, nameAt, preset.name);
    // Positions the version carries but no index fills hold the filler.
    std::fill (r.begin() + valuesAt, r.end(), preset.filler);
    // The first position is zeroed whatever value[0] holds, which is why the loop below starts at
    // index 1.
    if (version == 0)
        r[valuesAt] = 0;
    else
        Zandorix::writeBe16 (r.data() + valuesAt, 0);
    for (std::size_t i = 1; i < numPresetValues; ++i)
    {
        const int at = presetPosition (version, i);
        if (at < 0)
            continue;
        // Version 0 keeps only the high byte of a value, so 0x0102 is stored as 0x01 and the low
        // byte is lost.
        if (version == 0)
            r[static_cast<std::size_t> (at)] = static_cast<std::uint8_t> (preset.value[i] >> 8);
        else
            Zandorix::writeBe16 (r.data() + valuesAt + 2 * static_cast<std::size_t> (at), static_cast<std::uint16_t> (preset.value[i]));
    }
    resealRecord (r);
    return r;
}

Bytes settingsRecord (const Settings& s, std::uint32_t version)
{
    Bytes r (settingsRecordSize (version), 0);
    if (r.empty())
        return r;
    writeHeader (r, settingsMagic, version);
    std::uint8_t* p = r.data() + payloadAt;
    // The cast keeps the bit pattern of negative values: a presetSlot of -1 is stored as 0xFF.
    const auto byte = [&] (std::size_t at, std::int8_t v) { p[at] = static_cast<std::uint8_t> (v); };
    byte (0, s.active);
    byte (1, s.fxActiveOnChannels);
    byte (2, s.presetSlot);
    Zandorix::writeBe16 (p + tempoAt, s.tempo);
    byte (5, s.turboSpeed);
    byte (6, s.midiChannel);
    byte (7, s.midiOutPortCfg);
    byte (8, s.midiThruPortCfg);
    byte (9, s.midiInputFilter);
    byte (10, s.midiOutputFilter);
    byte (11, s.midiEncoderOutputType);
    byte (12, s.midiSyncIn);
    byte (13, s.midiSyncOut);
    byte (14, s.midiProgramChangeIn);
    byte (15, s.midiProgramChangeOut);
    byte (16, s.midiParamInputEnabled);
    byte (17, s.noteInputEnabled);
    byte (18, s.midiEncoderOutputConf);
    byte (19, s.inputLevel);
    byte (20, s.gateMode);
    for (std::size_t i = 0; i < 10; ++i)
    {
        Zandorix::writeBe16 (p + controlAAt + 2 * i, static_cast<std::uint16_t> (s.controlA[i]));
        Zandorix::writeBe16 (p + controlBAt + 2 * i, static_cast<std::uint16_t> (s.controlB[i]));
    }
    byte (61, s.activeAtStart);
    byte (62, s.analogIoMode);
    byte (63, s.knobMode);
    byte (64, s.usbMode);
    // writeText counts from the start of the record, so the payload offset is added here. The text
    // takes payload bytes 65 to 96.
    writeText (r, payloadAt + 65, s.text);
    byte (97, s.inputChannels);
    byte (98, s.outputChannels);
    byte (99, s.usbToMain);
    // A version 0 payload ends at byte 99, so writing this field without the check would run past
    // the buffer.
    if (version >= 1)
        byte (100, s.fxOnUsbAudio);
    if (version >= 2)
        byte (101, s.adc2Gain);
    resealRecord (r);
    return r;
}

// The list has no header and no CRC: 128 slots of 32 bytes make 4096, and slot 5 starts at byte
// 160.
Bytes presetList (const std::array<std::string, numSlots>& names)
{
    Bytes r (numSlots * 32, 0);
    for (std::size_t slot = 0; slot < numSlots; ++slot)
        writeText (r, slot * 32, names[slot]);
    return r;
}

// Values run up to 0x5B5C at index 46, and value[0] stays 0, as the record stores it. A swapped
// byte pair or a misplaced index therefore shows up as a wrong value.
Preset distinctPreset (const std::string& name)
{
    Preset p;
    p.name = name;
    // High and low bytes differ, and from index to index: 0x0102, 0x0304, ... (positive, below 0x8000).
    for (std::size_t i = 1; i < numPresetValues; ++i)
        p.value[i] = static_cast<std::int16_t> (((2 * i - 1) << 8) | (2 * i));
    return p;
}

// The order of the draws is part of the result: adding or moving one changes everything drawn
// after it for the same seed.
Preset randomPreset (std::uint32_t seed)
{
    std::mt19937 random (seed);
    Preset p;
    const auto length = random() % 33;
    for (std::size_t i = 0; i < length; ++i)
        p.name.push_back (static_cast<char> (' ' + random() % 95));
    for (std::size_t i = 1; i < numPresetValues; ++i)
        p.value[i] = static_cast<std::int16_t> (random());
    p.filler = static_cast<std::uint8_t> (random());
    return p;
}

Settings randomSettings (std::uint32_t seed)
{
    std::mt19937 random (seed);
    Settings s;
    const auto b = [&] { return static_cast<std::int8_t> (random()); };
    s.active = b();
    s.fxActiveOnChannels = b();
    s.presetSlot = b();
    s.tempo = static_cast<std::uint16_t> (random());
    s.turboSpeed = b();
    s.midiChannel = b();
    s.midiOutPortCfg = b();
    s.midiThruPortCfg = b();
    s.midiInputFilter = b();
    s.midiOutputFilter = b();
    s.midiEncoderOutputType = b();
    s.midiSyncIn = b();
    s.midiSyncOut = b();
    s.midiProgramChangeIn = b();
    s.midiProgramChangeOut = b();
    s.midiParamInputEnabled = b();
    s.noteInputEnabled = b();
    s.midiEncoderOutputConf = b();
    s.inputLevel = b();
    s.gateMode = b();
    for (auto& w : s.controlA)
        w = static_cast<std::int16_t> (random());
    for (auto& w : s.controlB)
        w = static_cast<std::int16_t> (random());
    s.activeAtStart = b();
    s.analogIoMode = b();
    s.knobMode = b();
    s.usbMode = b();
    s.text.clear();
    // The remainder allows lengths from 0 to the full 32, and the characters run from '!' to '~',
    // so unlike preset names this text has no spaces.
    const auto length = random() % 33;
    for (std::size_t i = 0; i < length; ++i)
        s.text.push_back (static_cast<char> ('!' + random() % 94));
    s.inputChannels = b();
    s.outputChannels = b();
    s.usbToMain = b();
    s.fxOnUsbAudio = b();
    s.adc2Gain = b();
    return s;
}

// Works on its own copy, so the caller's record stays usable. The CRC is deliberately not resealed
// after a change, and input shorter than a header comes back unchanged.
Bytes breakRecord (Bytes r, Fault fault)
{
    if (r.size() < headerSize)
        return r;
    switch (fault)
    {
        case Fault::badMagic: r[3] ^= 0x20; break; // "ZALp"
        case Fault::badSize: Zandorix::writeBe32 (r.data() + 4, Zandorix::readBe32 (r.data() + 4) + 1); break;
        case Fault::version4: Zandorix::writeBe32 (r.data() + 8, 4); break;
        case Fault::littleEndianCrc:
        {
            // The image as a little-endian host would hold it: every 16-bit field with its bytes turned.
            Bytes little (r);
            const auto turn = [&] (std::size_t at) { std::swap (little[at], little[at + 1]); };
            // Only 16-bit fields are turned. A version 0 preset holds single bytes and has none,
            // while in settings these are the tempo and the twenty control words.
            if (isPreset (r))
            {
                const auto version = Zandorix::readBe32 (r.data() + 8);
                if (version >= 1 && version <= 3)
                    for (std::size_t at = valuesAt; at + 1 < r.size(); at += 2)
                        turn (at);
            }
            else
            {
                turn (payloadAt + tempoAt);
                for (std::size_t i = 0; i < 10; ++i)
                {
                    turn (payloadAt + controlAAt + 2 * i);
                    turn (payloadAt + controlBAt + 2 * i);
                }
            }
            // The CRC comes from the turned copy, but the record itself keeps its big-endian
            // bytes.
            Zandorix::writeBe32 (r.data() + 12, crc32 (little.data() + headerSize, little.size() - headerSize));
            break;
        }
        // In presets of versions 1 to 3, byte 53 is the low byte of position 2; in settings the
        // byte hit is midiChannel.
        case Fault::changedValueByte: r[isPreset (r) ? valuesAt + 5 : payloadAt + 6] ^= 0x01; break;
        case Fault::changedNameByte: r[isPreset (r) ? nameAt : payloadAt + 65] ^= 0x01; break;
        // The size field still gives the old length here and in the next case, so it disagrees
        // with the bytes present.
        case Fault::shortRecord: r.resize (r.size() > 10 ? r.size() - 10 : 0); break;
        case Fault::longRecord: r.insert (r.end(), 40, 0x77); break;
    }
    return r;
}

} // namespace SimArdelon
