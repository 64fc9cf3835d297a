// The user flash record of device controls 63 (write) and 64 (read) of MixerIfE: the address, the
// 2048 bytes to write and the 2048 bytes read back. Only address 0xF800 is accepted.
#pragma once

#include <cstddef>
#include <cstdint>

struct UserFlashRecord
{
    static constexpr uint32_t kBytes = 4100;
    static constexpr uint32_t kAddress = 0xF800;
    static constexpr uint32_t kBlock = 512;
    static constexpr uint32_t kBlocks = 4;

    uint32_t address;
    uint8_t write[2048];
    uint8_t read[2048];
};
static_assert (sizeof (UserFlashRecord) == UserFlashRecord::kBytes);
static_assert (offsetof (UserFlashRecord, write) == 4);
static_assert (offsetof (UserFlashRecord, read) == 2052);
