#include "plugin_base/Ardelon/ArdelonPrivateData.h"

#include "plugin_base/SamplePublisher.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace Ardelon
{
namespace
{
std::int16_t s16 (const std::uint8_t* p) noexcept { return static_cast<std::int16_t> (Zandorix::readBe16 (p)); }
} // namespace

void byteSwapPrivateDataRecord (const std::uint8_t* w, PrivateDataRecord& r) noexcept
{
    r.startMarker = w[0];
    r.counter = Zandorix::readBe32 (w + 1);
    r.envelopeFollower = s16 (w + 5);
    r.envelope = s16 (w + 7);
    r.lfoOutput = s16 (w + 9);
    r.lfoPosition = s16 (w + 11);
    r.status13 = s16 (w + 13);
    r.status15 = s16 (w + 15);
    r.controlA1 = s16 (w + 17);
    r.controlB1 = s16 (w + 19);
    r.controlA2 = s16 (w + 21);
    r.controlB2 = s16 (w + 23);
    r.flags = static_cast<std::int8_t> (w[25]);
    for (int i = 0; i < numModulationEntries; ++i)
    {
        const auto* e = w + 26 + 3 * i;
        r.modulation[(size_t) i].destination = e[0];
        r.modulation[(size_t) i].offset = s16 (e + 1);
    }
    r.endMarker = w[79];
}

void PrivateDataValues::clear() noexcept
{
    for (auto& s : status)
        s.store (0);
    for (auto& m : modulation)
        m.store (0.0f);
    for (auto& r : ranges)
        r.store (pack ({}));
    for (auto& q : resetRequests)
        q.store (0);
}

std::uint64_t PrivateDataValues::pack (Range r) noexcept
{
    std::uint32_t lo = 0, hi = 0;
    std::memcpy (&lo, &r.minimum, 4);
    std::memcpy (&hi, &r.maximum, 4);
    return (std::uint64_t) lo | ((std::uint64_t) hi << 32);
}

PrivateDataValues::Range PrivateDataValues::unpack (std::uint64_t word) noexcept
{
    const auto lo = (std::uint32_t) word, hi = (std::uint32_t) (word >> 32);
    Range r;
    std::memcpy (&r.minimum, &lo, 4);
    std::memcpy (&r.maximum, &hi, 4);
    return r;
}

std::int16_t PrivateDataValues::getStatus (int i) const noexcept
{
    return i >= 0 && i < numStatusValues ? status[(size_t) i].load (std::memory_order_relaxed) : std::int16_t (0);
}

bool PrivateDataValues::isFootswitchPressed (int port) const noexcept
{
    constexpr int flagsIndex = 4;
    const int bit = port == 0 ? 3 : (port == 1 ? 2 : -1);
    return bit >= 0 && (getStatus (flagsIndex) & (1 << bit)) != 0;
}

std::int16_t PrivateDataValues::getControlLevel (int port, int which) const noexcept
{
    // Status values 7 to 10: A first, B first, A second, B second.
    if (port < 0 || port > 1 || which < 0 || which > 1)
        return 0;
    return getStatus (7 + port + 2 * which);
}

float PrivateDataValues::getModulation (int d) const noexcept
{
    return d >= 0 && d < numModulationSlots ? modulation[(size_t) d].load (std::memory_order_relaxed) : 0.0f;
}

PrivateDataValues::Range PrivateDataValues::getRange (int d) const noexcept
{
    return d >= 0 && d < numModulationSlots ? unpack (ranges[(size_t) d].load()) : Range {};
}

void PrivateDataValues::requestRangeReset (int d) noexcept
{
    if (d >= 0 && d < numModulationSlots)
        resetRequests[(size_t) d].store (1);
}

void PrivateDataValues::apply (const PrivateDataRecord& r) noexcept
{
    const std::int16_t values[numStatusValues] = { r.envelopeFollower, r.envelope,  r.lfoOutput, r.lfoPosition, r.flags,    r.status13,
                                                   r.status15,         r.controlA1, r.controlB1, r.controlA2,   r.controlB2 };
    for (int i = 0; i < numStatusValues; ++i)
        status[(size_t) i].store (values[i], std::memory_order_relaxed);

    // A destination with bit 7 set is 128 or more, so the one bound check skips it too.
    for (const auto& e : r.modulation)
    {
        const int d = e.destination;
        if (d == 0 || d >= numModulationSlots)
            continue;
        auto& slot = modulation[(size_t) d];
        slot.store (std::clamp (slot.load() + (float) e.offset / privateDataFullScale, -1.0f, 1.0f));
    }

    for (int d = 0; d < numModulationSlots; ++d)
    {
        // A request is rare: it is taken (exchanged) only once seen.
        const bool reset = resetRequests[(size_t) d].load (std::memory_order_relaxed) != 0 && resetRequests[(size_t) d].exchange (0) != 0;
        const float v = modulation[(size_t) d].load (std::memory_order_relaxed);
        if (v != 0.0f)
        {
            modulation[(size_t) d].store (0.0f, std::memory_order_relaxed);
            const auto base = reset ? Range {} : unpack (ranges[(size_t) d].load());
            ranges[(size_t) d].store (pack ({ std::min (v, base.minimum), std::max (v, base.maximum) }));
        }
        else if (reset)
        {
            ranges[(size_t) d].store (pack ({}));
        }
    }
}

bool decodePrivateDataRecord (const PrivateDataRecord& r, PrivateDataValues& values, SamplePublisher* publisher, float gain,
                              std::uint32_t& counter) noexcept
{
    if (r.endMarker != privateDataEndMarker)
        return false;
    ++counter;
    if (counter != r.counter)
        counter = r.counter;
    values.apply (r);
    if (publisher != nullptr)
    {
        const float samples[4] = { (float) r.envelope / privateDataFullScale * gain,
                                   (float) r.envelopeFollower / privateDataFullScale * gain, ((r.flags & 1) != 0 ? 1.0f : 0.0f) * gain,
                                   (float) r.lfoOutput / privateDataFullScale * gain };
        for (int ch = 0; ch < 4; ++ch)
            publisher->publish (2, 0, ch, samples + ch, 1);
    }
    return true;
}
} // namespace Ardelon
