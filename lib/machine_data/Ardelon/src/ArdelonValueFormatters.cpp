/*
 * Turns raw parameter values into display text and collects the parameters that can be modulation
 * targets. Number formatters compute in 64 bits and go through snprintf; list and toggle texts are
 * copied and may fill the buffer without a terminator.
 */
#include "ardelon_storage/ArdelonParameterTable.h"
#include "ardelon_storage/ArdelonValueFormatters.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Ardelon
{

namespace
{
// Numbers are written as snprintf does: cut to the buffer, always terminated.
void writeNumber (char* buffer, std::size_t length, const char* format, const char* sign, std::int64_t whole, std::int64_t hundredths)
{
    if (length == 0)
        return;
    std::snprintf (buffer, length, format, sign, whole, hundredths);
}

// A list entry is copied up to the buffer's length; a longer entry is cut.
void copyText (char* buffer, std::size_t length, const char* text)
{
    if (length == 0)
        return;
    const auto n = std::min (std::strlen (text), length);
    std::memcpy (buffer, text, n);
    if (n < length)
        buffer[n] = '\0';
}

// Keeps table order; rows beyond the set's capacity are dropped.
DestinationSet deriveSet (bool (Parameter::*flag)() const)
{
    DestinationSet set;
    for (const auto& row : parameterTable)
        if (row.getGroup() == groupPreset && (row.*flag)() && set.size < set.members.size())
            set.members[set.size++] = row.getStorageIndex();
    return set;
}
} // namespace

const DestinationSet& lfoDestinations()
{
    // Built once, on the first call, so the parameter table must be ready by then.
    static const DestinationSet set = deriveSet (&Parameter::isLfoDestination);
    return set;
}

const DestinationSet& envDestinations()
{
    static const DestinationSet set = deriveSet (&Parameter::isEnvDestination);
    return set;
}

const DestinationSet& controlInDestinations()
{
    static const DestinationSet set = deriveSet (&Parameter::isControlInDestination);
    return set;
}

void QuotientText::operator() (char* buffer, std::size_t length, std::int32_t value) const
{
    // The division truncates toward zero. With offset 16384 and divisor 256, value 0 gives -64.
    const auto q = (std::int64_t (value) - offset) / divisor;
    if (length != 0)
        std::snprintf (buffer, length, "%" PRId64, q);
}

void HundredthsText::operator() (char* buffer, std::size_t length, std::int32_t value) const
{
    const auto v = std::int64_t (value) - offset;
    if (v == 0)
    {
        copyText (buffer, length, "0.00");
        return;
    }
    const auto a = v < 0 ? -v : v;
    const auto whole = a / unit;
    // With unit 128 and offset 16384, value 16383 gives a = 1, whole 0 and hundredths 100 / 128 =
    // 0, raised to 1 below. The sign is passed separately because a whole part of 0 can't carry
    // it: "-0.01".
    auto hundredths = (a % unit) * 100 / unit;
    if (a < 8 && hundredths == 0)
        hundredths = 1; // a non-zero value never shows as zero
    writeNumber (buffer, length, "%s%" PRId64 ".%02" PRId64, v < 0 ? "-" : "", whole, hundredths);
}

void ListText::operator() (char* buffer, std::size_t length, std::int32_t value) const
{
    // Adding the shift in 64 bits keeps INT32_MAX from overflowing; an index outside the list
    // gives an empty text.
    const char* entry = list->at (std::int64_t (value) / divisor + shift);
    copyText (buffer, length, entry != nullptr ? entry : "");
}

void ToggleText::operator() (char* buffer, std::size_t length, std::int32_t value) const
{
    copyText (buffer, length, value == 0 ? "F" : "T");
}

void DestinationNameText::operator() (char* buffer, std::size_t length, std::int32_t value) const
{
    findParameterName (buffer, length, value);
}

} // namespace Ardelon
