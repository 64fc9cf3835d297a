#pragma once
// Editor packets for the data port's tests.

#include "sim_dataport/DataPortInstrument.h"

#include <cstdint>
#include <vector>

namespace TlSim
{
// Builds a packet byte by byte from the field table, so the fixture does not share the encoder.
inline std::vector<uint8_t> packet (uint8_t ch, uint8_t ver, uint32_t seq, uint32_t answered, uint32_t offset, uint8_t cmd, uint8_t dt,
                                    uint16_t arg, uint32_t total, const std::vector<uint8_t>& chunk, uint16_t checksum)
{
    std::vector<uint8_t> p { ch, ver };
    appendBe32 (p, seq);
    appendBe32 (p, answered);
    appendBe32 (p, offset);
    p.push_back (cmd);
    p.push_back (dt);
    appendBe16 (p, arg);
    appendBe32 (p, total);
    appendBe16 (p, static_cast<uint16_t> (chunk.size()));
    appendBe16 (p, checksum);
    appendBe16 (p, 0);
    p.insert (p.end(), chunk.begin(), chunk.end());
    return p;
}

inline std::vector<uint8_t> readRequest (uint32_t seq, uint8_t dt, uint16_t arg, uint8_t channelByte = 0xE1)
{
    std::vector<uint8_t> body;
    appendBe32 (body, 0);
    appendBe32 (body, 0);
    uint16_t sum = 0;
    return packet (channelByte, 2, seq, 0xFFFFFFFFu, 0, 0x20, dt, arg, 8, body, sum);
}

/** A single-packet command on the request channel with its payload and checksum. */
inline std::vector<uint8_t> command (uint32_t seq, uint8_t cmd, uint8_t dt, uint16_t arg, const std::vector<uint8_t>& payload)
{
    uint16_t sum = 0;
    for (auto b : payload)
        sum = static_cast<uint16_t> (sum + b);
    return packet (0xE1, 2, seq, 0xFFFFFFFFu, 0, cmd, dt, arg, static_cast<uint32_t> (payload.size()), payload, sum);
}
} // namespace TlSim
