/*
 * Checks the model's parameter keys: how many each family has, their order and texts, the page
 * lists, and the functions that turn an index into a key. The program's global operator new and
 * delete are replaced so that one shared counter sees its allocations, which the last test reads
 * before and after a long run of look-ups. One array of modulation look-ups serves two tests: one
 * makes the first calls from eight threads in a fresh process, the other warms the look-ups up and
 * then measures them. Keys are often compared by address, because the functions must hand out the
 * shared entries and not equal copies.
 */
#include "faltrum_storage/FaltrumParameterIds.h"
#include "korrim_storage/KorrimParameterIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Counts the allocations of the whole program, so that a look-up can be shown to make none. The
// replacements stay out of line: a delete inlined into a new-expression's cleanup shows g++ a free()
// of what operator new returned, which it takes for a mismatched pair.
namespace
{
// Atomic because threads allocate at the same time. Its constant initialiser takes effect before
// dynamic initialisation, so objects built before main can already allocate through the operator
// below.
std::atomic<long> allocations { 0 };
} // namespace

// malloc may return null for a size of zero, which would look like exhausted memory, so at least
// one byte is requested. Operator new must not return null, hence the throw. The standard array
// form calls this one, so arrays are counted too.
__attribute__ ((noinline)) void* operator new (std::size_t size)
{
    allocations++;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Memory from the replaced operator new came from malloc and must go back through free, so the
// operators have to be replaced together. Deletes are not counted.
__attribute__ ((noinline)) void operator delete (void* p) noexcept { std::free (p); }
// Compilers may call this sized form instead of the plain one; the size is not needed for free.
__attribute__ ((noinline)) void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
using IdLookUp = const juce::Identifier& (*) (std::uint64_t);

// Keeps the order of the keys, so the page lists are compared position by position and a mismatch
// prints readable names.
std::vector<std::string> texts (const std::vector<juce::Identifier>& ids)
{
    std::vector<std::string> out;
    for (const auto& id : ids)
        out.push_back (id.toString().toStdString());
    return out;
}

TEST (FaltrumParameterIds, FamiliesHaveTheirCountsInDeclarationOrderAndTextsAreNames)
{
    const auto& ids = Faltrum::allParameterIds();
    std::set<std::string> seen;
    std::map<std::string, int> perFamily;
    for (const auto* id : ids)
    {
        const auto text = id->toString().toStdString();
        // insert reports false for a text already in the set, so a key listed twice fails here and
        // names itself.
        EXPECT_TRUE (seen.insert (text).second) << text;
        // The family is what stands before the first underscore, so Sound_FmPitch2_4 counts for
        // Sound although it holds a second one.
        perFamily[text.substr (0, text.find ('_'))]++;
    }
    // The counts also fix where each family begins: Kit at 32, Settings at 64 and Sound at 86,
    // with the last key at 246. Adding a key therefore means changing both this map and the
    // positions further down.
    const std::map<std::string, int> expected { { "FX", 32 }, { "Kit", 32 }, { "Settings", 22 }, { "Sound", 161 } };
    EXPECT_EQ (perFamily, expected);

    // Each key's text is its name.
    struct Named
    {
        const char* text;
        const juce::Identifier* id;
    };
    // The macro makes both the text and the address from the same name in the list, so the two
    // cannot drift apart here. The list is expanded in its own order, which becomes the expected
    // order.
    const Named named[] = {
#define FALTRUM_PARAMETER_ID(name) { #name, &Faltrum::name },
#include "faltrum_storage/FaltrumParameterIdList.inc"
#undef FALTRUM_PARAMETER_ID
    };
    // Fatal, because the loop uses one index for both arrays and would run past the shorter one.
    ASSERT_EQ (std::size (named), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Compares addresses: the list must point at the named key objects themselves.
        EXPECT_EQ (ids[i], named[i].id);
        EXPECT_EQ (named[i].id->toString(), named[i].text);
    }

    // Positions in the families' declaration order.
    const std::pair<size_t, const char*> at[] = {
        { 0, "FX_ChorusDepth" },
        { 7, "FX_DelayTime" },
        { 11, "FX_DelayHpFilter" },
        { 31, "FX_None" },
        { 32, "Kit_Name" },
        { 37, "Kit_VoiceAllocationVoiceSteal" },
        { 38, "Kit_LockedVoices1" },
        { 43, "Kit_LockedVoices2" },
        { 57, "Kit_VoiceReuse4" },
        { 58, "Kit_PatternTrackMute1" },
        { 63, "Kit_VoiceMuteFromFxMask" },
        { 64, "Settings_ActiveEditTrack" },
        { 67, "Settings_ActiveBank" },
        { 68, "Settings_TrackMute1" },
        { 76, "Settings_TrackSolo1" },
        { 85, "Settings_GridMode" },
        { 86, "Sound_Name" },
        { 91, "Sound_TrigPortamentoEnabled" },
        { 118, "Sound_AmpEnvelopeReset" },
        { 119, "Sound_FmAlgorithm" },
        { 150, "Sound_Lfo1Speed" },
        { 156, "Sound_Lfo1Dest" },
        { 166, "Sound_Velocity" },
        { 176, "Sound_Aftertouch" },
        { 212, "Sound_ArpPatternLength" },
        { 234, "Sound_KeyScalingA" },
        { 245, "Sound_PlayMode" },
        { 246, "Sound_None" },
    };
    for (const auto& a : at)
        EXPECT_EQ (ids[a.first]->toString(), a.second) << a.first;
}

TEST (FaltrumParameterIds, KeysArePooledWithEveryOtherModelsKeys)
{
    // juce::Identifier compares the address of its pooled text, not the characters. Equality here
    // shows that a key made from a plain string, and another model's key of the same name, share
    // one pool entry with this model's key.
    EXPECT_EQ (juce::Identifier ("FX_DelayTime"), Faltrum::FX_DelayTime);
    EXPECT_EQ (Korrim::FX_DelayTime, Faltrum::FX_DelayTime);
    EXPECT_EQ (juce::Identifier ("Sound_FmPitch2_4"), Faltrum::Sound_FmPitch2_4);

    // The kit's none key stands beside the kit family, not in it.
    EXPECT_EQ (Faltrum::Kit_None.toString(), "Kit_None");
    for (const auto* id : Faltrum::allParameterIds())
        EXPECT_NE (*id, Faltrum::Kit_None);
}

TEST (FaltrumParameterIds, PageListsAndThePageFlagPicker)
{
    using V = std::vector<std::string>;
    EXPECT_EQ (texts (Faltrum::fmPageIds),
               (V { "Sound_FmAlgorithm", "Sound_FmCRatio",     "Sound_FmARatio",     "Sound_FmBRatio",      "Sound_FmWaveform",
                    "Sound_FmDetune",    "Sound_FmFeedback",   "Sound_FmMix",        "Sound_FmAAttack",     "Sound_FmADecay",
                    "Sound_FmAEnd",      "Sound_FmALevel",     "Sound_FmBAttack",    "Sound_FmBDecay",      "Sound_FmBEnd",
                    "Sound_FmBLevel",    "Sound_FmADelay",     "Sound_FmBDelay",     "Sound_FmPitchAll",    "Sound_FmPitch2_4",
                    "Sound_FmRatioAll",  "Sound_FmABLevel",    "Sound_FmABAttack",   "Sound_FmABDecay",     "Sound_FmABEnd",
                    "Sound_FmABDelay",   "Sound_RatioOffsetC", "Sound_RatioOffsetA", "Sound_RatioOffsetB1", "Sound_RatioOffsetB2" }));
    EXPECT_EQ (texts (Faltrum::filterPageIds),
               (V { "Sound_FilterFrequency", "Sound_FilterResonance", "Sound_FilterEnvDepth", "Sound_FilterAttack", "Sound_FilterDecay",
                    "Sound_FilterSustain", "Sound_FilterRelease", "Sound_Filter2Base", "Sound_Filter2Width" }));
    EXPECT_EQ (texts (Faltrum::ampPageIds),
               (V { "Sound_AmpAttack", "Sound_AmpDecay", "Sound_AmpSustain", "Sound_AmpRelease", "Sound_AmpOverdrive", "Sound_AmpPan",
                    "Sound_AmpVolume", "Sound_AmpReverbSend", "Sound_AmpDelaySend", "Sound_AmpChorusSend" }));
    EXPECT_EQ (texts (Faltrum::lfoPageIds),
               (V { "Sound_Lfo1Speed", "Sound_Lfo1Mult", "Sound_Lfo1Fade", "Sound_Lfo1Waveform", "Sound_Lfo1Start", "Sound_Lfo1Trig",
                    "Sound_Lfo1Depth", "Sound_Lfo2Speed", "Sound_Lfo2Mult", "Sound_Lfo2Fade", "Sound_Lfo2Waveform", "Sound_Lfo2Start",
                    "Sound_Lfo2Trig", "Sound_Lfo2Depth" }));
    EXPECT_EQ (texts (Faltrum::nonePageIds), (V { "Sound_None" }));

    // The addresses show that the picker returns the list itself, without copying it.
    EXPECT_EQ (&Faltrum::getPageIds (1), &Faltrum::fmPageIds);
    EXPECT_EQ (&Faltrum::getPageIds (2), &Faltrum::ampPageIds);
    EXPECT_EQ (&Faltrum::getPageIds (4), &Faltrum::filterPageIds);
    EXPECT_EQ (&Faltrum::getPageIds (8), &Faltrum::lfoPageIds);
    EXPECT_EQ (&Faltrum::getPageIds (0x8000), &Faltrum::nonePageIds);
    // A flag must match exactly. 3 is the flags 1 and 2 together and gives an empty list, not the
    // two pages joined; 0x8001 fails in the same way.
    for (std::uint32_t flag : { 0u, 3u, 16u, 0x8001u, 0xFFFFFFFFu })
        EXPECT_TRUE (Faltrum::getPageIds (flag).empty()) << flag;
}

TEST (FaltrumParameterIds, IndexLookUpsGiveTheFamilyOrTheEmptyKey)
{
    struct Case
    {
        IdLookUp lookUp;
        std::uint64_t index;
        const char* expected; // empty: no key
    };
    // Indexes count from zero while the names count from 1 or A: index 15 is note 16, and index 3
    // is slot D. The cases just past the end pin each family's size. The two forms of -1 arrive as
    // the largest 64-bit value and as 4294967295, so the bound has to be tested on the full
    // unsigned index.
    const Case cases[] = {
        { Faltrum::getVelocityDestinationId, 0, "Sound_VelocityADestination" },
        { Faltrum::getVelocityDepthId, 3, "Sound_VelocityDDepth" },
        { Faltrum::getVelocityDepthId, 4, "" },
        { Faltrum::getPitchBendDestinationId, 1, "Sound_PitchBendBDestination" },
        { Faltrum::getPitchBendDepthId, 2, "Sound_PitchBendCDepth" },
        { Faltrum::getModWheelDestinationId, 3, "Sound_ModWheelDDestination" },
        { Faltrum::getModWheelDepthId, 0, "Sound_ModWheelADepth" },
        { Faltrum::getBreathDestinationId, 2, "Sound_BreathCDestination" },
        { Faltrum::getBreathDepthId, 1, "Sound_BreathBDepth" },
        { Faltrum::getAftertouchDestinationId, 0, "Sound_AftertouchADestination" },
        { Faltrum::getAftertouchDepthId, 3, "Sound_AftertouchDDepth" },
        { Faltrum::getAftertouchDepthId, 5, "" },
        { Faltrum::getArpPatternNoteId, 0, "Sound_ArpPatternNote1" },
        { Faltrum::getArpPatternNoteId, 15, "Sound_ArpPatternNote16" },
        { Faltrum::getArpPatternNoteId, 16, "" },
        { Faltrum::getLockedVoicesId, 1, "Kit_LockedVoices2" },
        { Faltrum::getUnisonId, 3, "Kit_Unison4" },
        { Faltrum::getUnisonSpreadId, 0, "Kit_UnisonSpread1" },
        { Faltrum::getLayerId, 3, "Kit_Layer4" },
        { Faltrum::getLayerId, static_cast<std::uint64_t> (-1), "" },
        { Faltrum::getLayerId, static_cast<std::uint32_t> (-1), "" },
        { Faltrum::getPatternTrackMuteId, 2, "Kit_PatternTrackMute3" },
        { Faltrum::getPatternTrackMuteId, 4, "" },
        { Faltrum::getVoiceReuseId, 0, "Kit_VoiceReuse1" },
    };
    for (const auto& c : cases)
    {
        const auto& id = c.lookUp (c.index);
        EXPECT_EQ (id.toString(), c.expected) << c.expected << " at " << c.index;
        if (*c.expected == 0)
        {
            // An empty text is not the whole requirement: the result must also equal a default
            // key, so that callers can test for it.
            EXPECT_EQ (id, juce::Identifier());
        }
    }
}

// The order matters to the thread check below, which expects its first recorded entry to be the
// velocity destination of slot 0.
const IdLookUp modulationLookUps[] = { Faltrum::getVelocityDestinationId,   Faltrum::getVelocityDepthId,
                                       Faltrum::getPitchBendDestinationId,  Faltrum::getPitchBendDepthId,
                                       Faltrum::getModWheelDestinationId,   Faltrum::getModWheelDepthId,
                                       Faltrum::getBreathDestinationId,     Faltrum::getBreathDepthId,
                                       Faltrum::getAftertouchDestinationId, Faltrum::getAftertouchDepthId };

/** Eight threads make the look-ups' calls at once; 0 when they all saw the same entries. */
int firstCallsFromManyThreads()
{
    constexpr int numThreads = 8;
    std::atomic<int> ready { 0 };
    // Sized in full before the threads start and not resized after, so each thread can write its
    // own element without a lock.
    std::vector<std::vector<const juce::Identifier*>> seen (numThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&, t]
            {
                auto& mine = seen[(size_t) t];
                // A thread records 10 * 4 modulation entries and 4 layer entries, 44 in all, so 64
                // places spare it from reallocating between look-ups.
                mine.reserve (64);
                ready++;
                // Holds each thread until all eight have arrived, so that their first calls
                // overlap as closely as possible. Without it the first thread could finish
                // building a table before the others began.
                while (ready.load() < numThreads)
                {
                }
                for (auto lookUp : modulationLookUps)
                    for (std::uint64_t slot = 0; slot < 4; ++slot)
                        mine.push_back (&lookUp (slot));
                for (std::uint64_t track = 0; track < 4; ++track)
                    mine.push_back (&Faltrum::getLayerId (track));
            });
    // The recorded entries may be read only after the joins, which order the threads' writes
    // before the comparison.
    for (auto& t : threads)
        t.join();
    // The entries are addresses, so two threads that each got a table of their own would differ
    // here even with equal texts.
    for (int t = 1; t < numThreads; ++t)
        if (seen[(size_t) t] != seen[0])
        {
            std::fprintf (stderr, "thread %d saw other entries\n", t);
            return 2;
        }
    // Agreement alone would also hold if all threads saw the same wrong entry, so one entry is
    // checked against the key it must be.
    if (*seen[0][0] != Faltrum::Sound_VelocityADestination)
    {
        std::fprintf (stderr, "the first entry is %s\n", seen[0][0]->toString().toRawUTF8());
        return 3;
    }
    return 0;
}

TEST (FaltrumParameterIds, FirstCallsFromManyThreadsShareOneTable)
{
    // In a process of its own (the program started again for this case alone, the calls its first
    // statement), so that no earlier case of this program has built a table yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The helper's result becomes the exit code of the child process. 0 passes, while 2 for
    // differing entries and 3 for a wrong first entry fail the expectation.
    EXPECT_EXIT (std::exit (firstCallsFromManyThreads()), ::testing::ExitedWithCode (0), "");
}

TEST (FaltrumParameterIds, ModulationLookUpsAllocateNothingAfterTheFirstCall)
{
    // One call of each look-up gets any building on first use out of the way before the counter is
    // read.
    for (auto lookUp : modulationLookUps)
        lookUp (0);
    const long before = allocations.load();
    std::uintptr_t sum = 0;
    // Slot 4 lies past the four slots, so the path that returns the empty key is measured too.
    // That makes 1000 * 10 * 5 = 50000 calls, enough for even a rare allocation to show.
    for (int round = 0; round < 1000; ++round)
        for (auto lookUp : modulationLookUps)
            for (std::uint64_t slot = 0; slot < 5; ++slot)
                sum += reinterpret_cast<std::uintptr_t> (lookUp (slot).getCharPointer().getAddress());
    // The counter covers the whole program, so another thread that allocates during the loop would
    // fail this as well.
    EXPECT_EQ (allocations.load(), before);
    EXPECT_NE (sum, 0u);
}

} // namespace
