#include "asio_client/ClientRecords.h"

namespace asio_client
{

namespace
{
constexpr int32_t kRates[kRateIndexes] = { 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
constexpr int32_t kBits[kWidthIndexes] = { 16, 20, 24, 32 };
} // namespace

int32_t rateForIndex (int32_t index) { return index >= 0 && index < kRateIndexes ? kRates[index] : 44100; }

int32_t exactIndexForRate (int32_t rate)
{
    for (int32_t i = 0; i < kRateIndexes; ++i)
        if (kRates[i] == rate)
            return i;
    return -1;
}

int32_t indexForRate (int32_t rate)
{
    const int32_t i = exactIndexForRate (rate);
    return i < 0 ? 1 : i;
}

int32_t bitsForWidthIndex (int32_t index) { return index >= 0 && index < kWidthIndexes ? kBits[index] : 0; }

int32_t widthIndexForBits (int32_t bits)
{
    for (int32_t i = 0; i < kWidthIndexes; ++i)
        if (kBits[i] == bits)
            return i;
    return -1;
}

} // namespace asio_client
