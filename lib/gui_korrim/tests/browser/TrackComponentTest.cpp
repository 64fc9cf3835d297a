/*
 * Checks which dragged sounds a track strip accepts and which storage commands a drop sends to the
 * instrument. The first test puts hand-built drag descriptions to the static dropStateFor for
 * track indices 0 to 11. The second builds one strip on a rig with the showcase device, feeds it
 * enter, exit and drop calls, and reads the commands that the simulated device logged. The log is
 * only ever read from a size noted earlier, so that size must be taken before the drop under test.
 */
#include "EditorTestEnvironment.h"

#include <chrono>
#include <thread>

#include "gui_shared/SoundDragDescription.h"
#include "gui_korrim/SoundTables.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
namespace
{
juce::var libraryItem (int position, int machineType)
{
    return SoundDrag::makeLibraryItems ({ { position, 0, "SOUND", true, machineType } });
}
juce::var poolItem (int slot, int machineType) { return SoundDrag::makePoolItems ({ { slot, slot, "SOUND", true, machineType } }); }

/** Storage commands of a command and data type that arrived since `from`, as (first, second) payload words. */
std::vector<std::pair<uint32_t, uint32_t>> commandsSince (KorrimEditorRig& rig, size_t from, uint8_t command, uint8_t dataType)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const auto all = rig.device.storageCommands();
    // Payloads shorter than 8 bytes are skipped, because the two words read below reach up to byte
    // 7.
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].command == command && all[i].dataType == dataType && all[i].payload.size() >= 8)
        {
            const auto& p = all[i].payload;
            // Reads a big-endian word, so the bytes 0 0 0 3 give 3. The casts come before the
            // shifts so that a high byte of 0x80 or more is not shifted into the sign of an int.
            auto be = [&p] (size_t o) { return (uint32_t) p[o] << 24 | (uint32_t) p[o + 1] << 16 | (uint32_t) p[o + 2] << 8 | p[o + 3]; };
            out.emplace_back (be (0), be (4));
        }
    return out;
}

} // namespace

TEST (TrackStrip, DropStateFollowsTheMachineTable)
{
    // Machine type 1 fits BD 1, SD 2, RS 3 and CP 4 and nothing else.
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ (Korrim::TrackComponent::dropStateFor (libraryItem (3, 1), t), t < 4 ? TrackComponent::fits : TrackComponent::refused)
            << t;
    // These machine types fit all twelve tracks, so the answer must not depend on the index.
    for (int m : { 15, 16, 27 })
        for (int t = 0; t < 12; ++t)
            EXPECT_EQ (Korrim::TrackComponent::dropStateFor (poolItem (2, m), t), TrackComponent::fits);
    // Empty pool slots, nameless library positions, unknown machines and foreign drags are refused.
    EXPECT_EQ (Korrim::TrackComponent::dropStateFor (poolItem (2, 255), 0), TrackComponent::refused);
    EXPECT_EQ (Korrim::TrackComponent::dropStateFor (SoundDrag::makeLibraryItems ({ { 7, 0, "", false, 1 } }), 0), TrackComponent::refused);
    EXPECT_EQ (Korrim::TrackComponent::dropStateFor (libraryItem (3, 48), 0), TrackComponent::refused);
    EXPECT_EQ (Korrim::TrackComponent::dropStateFor (SoundDrag::makeTrackDescription (2), 0), TrackComponent::refused);
    juce::Array<juce::var> sampleFile { juce::var ("kick.wav"), juce::var ("12ab"), juce::var (100) };
    EXPECT_EQ (Korrim::TrackComponent::dropStateFor (juce::Array<juce::var> { juce::var (sampleFile) }, 0), TrackComponent::refused);
}

TEST (TrackStrip, DropsLoadOnlyFittingSoundsAtTheInstrument)
{
    auto rig = startedRig ({ juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); } });
    auto& model = rig->model();
    Korrim::TrackComponent strip (rig->processor(), Korrim::getTrackName (1), model.getKit().getSound (1));
    strip.setBounds (0, 0, 120, 60);
    rig->tick();
    // The constructor is given no index, only the name and the sound of track 1, so the strip has
    // to work it out itself.
    EXPECT_EQ (strip.trackIndex, 1);
    using Details = juce::DragAndDropTarget::SourceDetails;

    // A strip refuses the description of another strip.
    EXPECT_FALSE (strip.isInterestedInDragSource (Details (SoundDrag::makeTrackDescription (4), nullptr, {})));

    const auto fitting = libraryItem (1, 1), wrong = libraryItem (2, 7);
    strip.itemDragEnter (Details (wrong, nullptr, {}));
    EXPECT_EQ (strip.trackAndName->dropState, TrackComponent::refused);
    strip.itemDragExit (Details (wrong, nullptr, {}));
    EXPECT_EQ (strip.trackAndName->dropState, TrackComponent::noDrag);

    // Taken before the refused drop, so a load wrongly sent for it would also show up in the exact
    // comparison below.
    const auto before = rig->device.storageCommands().size();
    strip.itemDropped (Details (wrong, nullptr, {})); // red: nothing loads
    juce::Array<juce::var> two { fitting[0], libraryItem (4, 1)[0] };
    strip.itemDropped (Details (juce::var (two), nullptr, {})); // only the first that fits
    EXPECT_TRUE (waitUntil ([&] { return !commandsSince (*rig, before, 0x43, 37).empty(); }));
    // The wait above ends at the first load. Waiting for idle gives a second one, for position 4,
    // time to arrive and fail the comparison.
    EXPECT_TRUE (rig->waitUntilIdle());
    EXPECT_EQ (commandsSince (*rig, before, 0x43, 37), (std::vector<std::pair<uint32_t, uint32_t>> { { 1u, 1u } }));

    const auto beforePool = rig->device.storageCommands().size();
    strip.itemDropped (Details (poolItem (3, 3), nullptr, {}));
    EXPECT_TRUE (waitUntil ([&] { return !commandsSince (*rig, beforePool, 0x43, 35).empty(); }));
    // A pool sound loads with data type 35 instead of the library's 37; the payload is slot 3,
    // then track index 1.
    EXPECT_EQ (commandsSince (*rig, beforePool, 0x43, 35), (std::vector<std::pair<uint32_t, uint32_t>> { { 3u, 1u } }));
}
} // namespace tltest
