/*
 * Sends the kit commands to a simulated drum machine and checks both the packets that reach its
 * port and the effect they have on the model. A command returns as soon as it is accepted or
 * refused, while its effect shows up later, so the tests call settle or waitUntil before they
 * look. The last test builds the interface without a worker or job executor and expects the
 * commands to be refused.
 */
#include "KorrimRig.h"

#include "korrim_storage/KorrimParameterIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Korrim;
using korrimtest::Rig;
using korrimtest::waitUntil;

namespace
{
std::vector<TlSim::PortTransaction> kitCommands (Rig& rig)
{
    std::vector<TlSim::PortTransaction> out;
    // Storage commands for other data types share this list; 13 is the kit.
    for (const auto& t : rig.device.storageCommands())
        if (t.dataType == 13)
            out.push_back (t);
    return out;
}

juce::String kitName (Kit& kit)
{
    juce::String name;
    kit.getStringValue (Kit_Name, name);
    return name;
}
} // namespace

TEST (KitCommands, AreHeaderOnlyPacketsOfDataType13)
{
    Rig rig;
    auto& k = *rig.korrim;
    const struct
    {
        // Returns what the command returned: true when it was sent, false when it was refused.
        std::function<bool()> send;
        uint8_t command;
        uint16_t argument;
    } cases[] = {
        { [&] { return k.reloadKit(); }, 64, 0 },
        { [&] { return k.saveKit(); }, 65, 0 },
        { [&] { return k.clearKit(); }, 66, 0 },
        { [&] { return k.loadKit (39); }, 67, 39 },
        { [&] { return k.saveKitToSlot (127); }, 68, 127 },
        { [&] { return k.loadKit (0); }, 67, 0 },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (c.send());
    // Slots outside 0..127 are refused before anything is sent.
    for (int slot : { -1, 128, 65535 })
    {
        EXPECT_FALSE (k.loadKit (slot)) << slot;
        EXPECT_FALSE (k.saveKitToSlot (slot)) << slot;
    }
    ASSERT_TRUE (rig.settle());

    const auto sent = kitCommands (rig);
    // The refused calls in the loop above would have added up to six packets, so the equal count
    // also proves that they sent nothing.
    ASSERT_EQ (sent.size(), std::size (cases));
    for (size_t i = 0; i < sent.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sent[i].channelByte, 0xE1);
        EXPECT_EQ (sent[i].command, cases[i].command);
        EXPECT_EQ (sent[i].argument, cases[i].argument);
        EXPECT_TRUE (sent[i].payload.empty());
        if (i > 0)
        {
            EXPECT_GT (sent[i].seqNr, sent[i - 1].seqNr);
        }
    }
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());
}

TEST (KitCommands, TheInstrumentAnswersThem)
{
    Rig rig;
    auto& k = *rig.korrim;
    k.updateAllFromMachineAsync();
    ASSERT_TRUE (rig.settle());
    // Listed names start with the slot number counted from one, so index 5 reads 006; "--" marks a
    // slot without a kit.
    ASSERT_EQ (k.getKitName (5), "006 --");
    ASSERT_EQ (kitName (k.getKit()), "NEW KIT");

    // Saved into slot 6: the list read again names it.
    ASSERT_TRUE (k.saveKitToSlot (5));
    k.updateKitNameListingAsync();
    ASSERT_TRUE (waitUntil ([&] { return k.getKitName (5) == "006 NEW KIT"; }));

    // Loading kit 3 makes it the active kit under its listed name.
    ASSERT_TRUE (k.loadKit (2));
    ASSERT_TRUE (waitUntil ([&] { return k.getActiveKitIndex() == 2 && kitName (k.getKit()) == "TECHNO #2"; }));

    // Saving the renamed kit stores the name in the active slot.
    k.getKit().setValueFromGui2 (Kit_Name, juce::String ("TECHNO #3"));
    // The save command carries no name, so the instrument stores what it holds at that moment. The
    // rename must have arrived first: byte 8 of "TECHNO #3" is the '3'. The size check keeps the
    // index inside the record.
    ASSERT_TRUE (waitUntil ([&] { return rig.device.record (15, 0).size() >= 16 && rig.device.record (15, 0)[8] == '3'; }));
    ASSERT_TRUE (k.saveKit());
    k.updateKitNameListingAsync();
    ASSERT_TRUE (waitUntil ([&] { return k.getKitName (2) == "003 TECHNO #3"; }));

    // Clearing brings the empty kit back.
    ASSERT_TRUE (k.clearKit());
    ASSERT_TRUE (waitUntil ([&] { return kitName (k.getKit()) == "NEW KIT"; }));
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());
}

TEST (KitCommands, WithoutAConnectionNothingIsSent)
{
    juce::ScopedJuceInitialiser_GUI init;
    KorrimInterface k (nullptr, nullptr);
    EXPECT_FALSE (k.reloadKit());
    EXPECT_FALSE (k.saveKit());
    EXPECT_FALSE (k.clearKit());
    EXPECT_FALSE (k.loadKit (3));
    EXPECT_FALSE (k.saveKitToSlot (3));
}
