// A host calls the driver through the interface's table of functions by position, so every
// operation must sit in its slot.
#include "asio/Asio.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
struct Slot
{
    const char* name;
    std::ptrdiff_t slot; // -1: not a virtual function
    std::ptrdiff_t expected;
};

/** The table position of a virtual member function: under the Itanium C++ ABI its member pointer holds
    one plus the function's byte offset in the table. */
template <typename Member>
std::ptrdiff_t slotOf (Member member)
{
    static_assert (sizeof (Member) == 2 * sizeof (std::ptrdiff_t), "member pointers of the Itanium ABI");
    std::ptrdiff_t words[2];
    std::memcpy (words, &member, sizeof words);
    if ((words[0] & 1) == 0)
        return -1;
    return (words[0] - 1) / std::ptrdiff_t (sizeof (void*));
}
} // namespace

TEST (IasioInterface, EveryOperationSitsInItsSlot)
{
    const Slot slots[] = {
        { "QueryInterface", slotOf (&IASIO::QueryInterface), 0 },
        { "AddRef", slotOf (&IASIO::AddRef), 1 },
        { "Release", slotOf (&IASIO::Release), 2 },
        { "init", slotOf (&IASIO::init), 3 },
        { "getDriverName", slotOf (&IASIO::getDriverName), 4 },
        { "getDriverVersion", slotOf (&IASIO::getDriverVersion), 5 },
        { "getErrorMessage", slotOf (&IASIO::getErrorMessage), 6 },
        { "start", slotOf (&IASIO::start), 7 },
        { "stop", slotOf (&IASIO::stop), 8 },
        { "getChannels", slotOf (&IASIO::getChannels), 9 },
        { "getLatencies", slotOf (&IASIO::getLatencies), 10 },
        { "getBufferSize", slotOf (&IASIO::getBufferSize), 11 },
        { "canSampleRate", slotOf (&IASIO::canSampleRate), 12 },
        { "getSampleRate", slotOf (&IASIO::getSampleRate), 13 },
        { "setSampleRate", slotOf (&IASIO::setSampleRate), 14 },
        { "getClockSources", slotOf (&IASIO::getClockSources), 15 },
        { "setClockSource", slotOf (&IASIO::setClockSource), 16 },
        { "getSamplePosition", slotOf (&IASIO::getSamplePosition), 17 },
        { "getChannelInfo", slotOf (&IASIO::getChannelInfo), 18 },
        { "createBuffers", slotOf (&IASIO::createBuffers), 19 },
        { "disposeBuffers", slotOf (&IASIO::disposeBuffers), 20 },
        { "controlPanel", slotOf (&IASIO::controlPanel), 21 },
        { "future", slotOf (&IASIO::future), 22 },
        { "outputReady", slotOf (&IASIO::outputReady), 23 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}
