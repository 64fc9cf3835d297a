#pragma once

#include <atomic>
#include <cstdint>

/** Single-producer, single-consumer exchange of the latest value of a small trivially copyable type.

    Three slots: the producer fills its private slot and swaps it into the published slot, taking back
    whichever slot was there (consumed or not); the consumer swaps its private slot with the published
    one when it carries a fresh value. Both sides are wait-free; the consumer sees either the value it
    already had or the newest complete one, never a torn value.
*/
template <typename T>
class LatestValueExchange
{
public:
    LatestValueExchange() noexcept = default;
    explicit LatestValueExchange (const T& initial) noexcept
    {
        for (auto& s : slots)
            s = initial;
    }

    /** Producer thread only. */
    void publish (const T& value) noexcept
    {
        slots[back] = value;
        const auto old = published.exchange (static_cast<uint8_t> (back | freshBit), std::memory_order_acq_rel);
        back = static_cast<uint8_t> (old & indexMask);
    }

    /** Consumer thread only: copies the newest published value into out and returns true when one
        arrived since the last call; otherwise leaves out unchanged and returns false. */
    bool take (T& out) noexcept
    {
        if ((published.load (std::memory_order_relaxed) & freshBit) == 0)
            return false;

        const auto old = published.exchange (front, std::memory_order_acq_rel);
        front = static_cast<uint8_t> (old & indexMask);
        out = slots[front];
        return true;
    }

private:
    static constexpr uint8_t freshBit = 4;
    static constexpr uint8_t indexMask = 3;

    T slots[3] {};
    std::atomic<uint8_t> published { 0 };
    uint8_t back = 1;  // producer's slot
    uint8_t front = 2; // consumer's slot
};
