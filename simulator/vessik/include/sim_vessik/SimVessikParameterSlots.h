#pragma once

// Which word of a record holds a realtime parameter that the instrument is sent or turns itself:
// the simulator's own table of the parameters' object ids and destination numbers, written from
// the parameter descriptions apart from the editor's table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace SimVessik
{

/** The records whose words realtime parameters set. */
enum class ParameterRecord
{
    sound,   // 104 words from byte 28 of a sound
    fxSetup, // 76 words after the version of an effect setup
    cvSetup, // 72 words after the version of a CV setup
};

/** One parameter: its object id and the word of its record (its destination number). */
struct ParameterSlot
{
    std::uint16_t objectId;
    std::uint16_t word;
};

/** The parameters of a record, in the order of their descriptions. */
const std::vector<ParameterSlot>& parameterSlots (ParameterRecord record);

/** The number of words of a record that parameters set. */
std::size_t parameterWords (ParameterRecord record);

/** The word of the record that holds the parameter with that object id; none for an id that is not
    one of the record's parameters. */
std::optional<std::size_t> parameterWord (ParameterRecord record, std::uint16_t objectId);

} // namespace SimVessik
