#pragma once
// The instruments' private data records out of a byte stream cut anywhere: 80-byte records that start
// with 0xE0. Bytes before a start marker are skipped; a record left open at the end of a pass is
// continued in the next.

#include <array>
#include <cstdint>
#include <functional>

class PrivateDataAssembler
{
public:
    static constexpr int recordSize = 80;
    static constexpr std::uint8_t startMarker = 0xE0;

    using RecordHandler = std::function<void (const std::uint8_t* record)>;

    /** Calls handler with the 80 bytes of each record completed by these bytes. */
    void feed (const std::uint8_t* bytes, int count, const RecordHandler& handler)
    {
        if (bytes == nullptr)
            return;
        for (int i = 0; i < count; ++i)
        {
            const auto b = bytes[i];
            if (filled == 0 && b != startMarker)
                continue;
            record[(std::size_t) filled++] = b;
            if (filled == recordSize)
            {
                filled = 0;
                if (handler)
                    handler (record.data());
            }
        }
    }

    void reset() noexcept { filled = 0; }
    bool isRecordOpen() const noexcept { return filled > 0; }

private:
    std::array<std::uint8_t, recordSize> record {};
    int filled = 0;
};
