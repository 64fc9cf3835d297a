// A host calls the driver through the interface's table of functions by position, so every
// operation must sit in its slot.
#include "asio/Asio.h"
#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

using tltest::slotOf;

TEST (IasioInterface, EveryOperationSitsInItsSlot)
{
    const tltest::SlotRow slots[] = {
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
