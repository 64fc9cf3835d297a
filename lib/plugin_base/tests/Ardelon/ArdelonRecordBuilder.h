/*
 * Lets tests fill in a record's fields as plain values and get its big-endian bytes. The defaults
 * form a valid empty record, so a test sets just what it examines; concat joins records and stray
 * bytes into one stream.
 */
#pragma once
// Wire bytes of the effects processor's private-data records, written field by field.

#include "plugin_base/Ardelon/ArdelonPrivateData.h"

#include "zandorix/ByteOrder.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ardelontest
{
struct WireRecord
{
    uint32_t counter = 1;
    int16_t follower = 0, envelope = 0, lfoOutput = 0, lfoPosition = 0, status13 = 0, status15 = 0;
    int16_t controlA1 = 0, controlB1 = 0, controlA2 = 0, controlB2 = 0;
    uint8_t flags = 0;
    std::vector<std::pair<uint8_t, int16_t>> modulation; // at most 8
    // Can be changed to build a record that the decoder must reject.
    uint8_t endMarker = Ardelon::privateDataEndMarker;

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> b (Ardelon::privateDataRecordSize, 0);
        b[0] = Ardelon::privateDataStartMarker;
        Zandorix::writeBe32 (&b[1], counter);
        const int16_t words[] = {
            follower, envelope, lfoOutput, lfoPosition, status13, status15, controlA1, controlB1, controlA2, controlB2
        };
        for (size_t i = 0; i < 10; ++i)
            Zandorix::writeBe16 (&b[5 + 2 * i], (uint16_t) words[i]);
        b[25] = flags;
        for (size_t i = 0; i < modulation.size() && i < 8; ++i)
        {
            // Three bytes per entry, so the eighth starts at 26 + 21 = 47. Unused entries and
            // bytes 50 to 78 stay zero.
            b[26 + 3 * i] = modulation[i].first;
            Zandorix::writeBe16 (&b[27 + 3 * i], (uint16_t) modulation[i].second);
        }
        b[79] = endMarker;
        return b;
    }
};

inline std::vector<uint8_t> concat (std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}
} // namespace ardelontest
