// The per-model channel tables and their flags.
#include "control_panel/ChannelTable.h"

#include <gtest/gtest.h>

// Checks two functions against one row per product id: channelTableNumber() for the number,
// getChannelTable() for sizes and flags. An id without a table must give number 0, empty lists and
// three false flags.
TEST (ChannelTables, SelectionAndFlagsByProductId)
{
    struct Case
    {
        uint32_t productId;
        int table;
        size_t inputs, outputs;
        // In these rows countBased and fixed are equal, and selectable is true only where both are
        // false and the id has a table. Ids 25, 27, 0 and 24 have all three false, so selectable
        // can't be derived as the opposite of fixed.
        bool countBased, fixed, selectable;
    };
    // Ids may share a table: 4 and 6 use table 1, 10 and 22 table 3, 20 and 28 table 7. Ids 25 and
    // 27 have model names in getDeviceTypeName() but still get table 0.
    const Case cases[] = {
        { 4, 1, 8, 6, false, false, true },  { 6, 1, 8, 6, false, false, true },   { 8, 2, 10, 12, false, false, true },
        { 10, 3, 4, 4, true, true, false },  { 22, 3, 4, 4, true, true, false },   { 12, 4, 12, 2, true, true, false },
        { 14, 5, 8, 6, true, true, false },  { 16, 6, 12, 12, true, true, false }, { 20, 7, 12, 2, true, true, false },
        { 28, 7, 12, 2, true, true, false }, { 25, 0, 0, 0, false, false, false }, { 27, 0, 0, 0, false, false, false },
        { 0, 0, 0, 0, false, false, false }, { 24, 0, 0, 0, false, false, false },
    };
    for (const Case& c : cases)
    {
        const ChannelTable t = getChannelTable (c.productId);
        // The number is needed besides the sizes: ids 12 and 20 both have 12 inputs and 2 outputs
        // but use tables 4 and 7.
        EXPECT_EQ (channelTableNumber (c.productId), c.table) << c.productId;
        EXPECT_EQ (t.inputs.size(), c.inputs) << c.productId;
        EXPECT_EQ (t.outputs.size(), c.outputs) << c.productId;
        EXPECT_EQ (t.countBasedConfig, c.countBased) << c.productId;
        EXPECT_EQ (t.fixedChannels, c.fixed) << c.productId;
        EXPECT_EQ (t.selectableChannels, c.selectable) << c.productId;
        // The size checks above don't stop the test on failure, and table 0 has no entries, so
        // indexing without this guard would read past an empty vector.
        if (!t.inputs.empty())
        {
            // Every table starts with the stereo pairs 160/161 and 32/33.
            EXPECT_EQ (t.inputs[0].code, 160);
            EXPECT_EQ (t.inputs[1].code, 161);
            EXPECT_EQ (t.outputs[0].code, 32);
            EXPECT_EQ (t.outputs[1].code, 33);
        }
    }
}

// Spot checks of single entries by position, followed by two comparisons between tables. A
// position matters as much as a name, because the device model's channel masks use the table index
// as the bit number.
TEST (ChannelTables, NamesAndCodes)
{
    struct Entry
    {
        uint32_t productId;
        bool output;
        size_t index;
        const char* name;
        int code;
    };
    // In the drum table an input code is the output code plus 128: "CY/CB 11/12" is 7 as output 11
    // and 135 as input 9. The index differs because the outputs have the Main FX pair at 2 and 3,
    // which moves "BD 1" from index 2 to index 4.
    const Entry entries[] = {
        { 8, true, 4, "BD 1", 0 },          { 8, true, 2, "Main FX L", 70 },      { 8, true, 11, "CY/CB 11/12", 7 },
        { 8, false, 2, "BD 1", 128 },       { 8, false, 9, "CY/CB 11/12", 135 },  { 16, false, 10, "Input L", 192 },
        { 16, false, 11, "Input R", 193 },  { 4, false, 2, "Synth Trk 1", 128 },  { 4, false, 7, "Input R", 193 },
        { 14, true, 5, "Synth Trk 4", 3 },  { 10, false, 3, "FX Return R", 129 }, { 22, true, 2, "FX Send L", 0 },
        { 10, true, 1, "Output R", 33 },    { 12, false, 7, "Cl. Hat 6", 133 },   { 12, false, 9, "Cymbal 8", 135 },
        { 20, false, 2, "Track 1 L", 128 }, { 28, false, 9, "Track 4 R", 135 },   { 28, true, 1, "Main R", 33 },
    };
    for (const Entry& e : entries)
    {
        const ChannelTable t = getChannelTable (e.productId);
        const auto& list = e.output ? t.outputs : t.inputs;
        // ASSERT rather than EXPECT, since the next lines index the list and must not run with an
        // index outside it.
        ASSERT_LT (e.index, list.size()) << e.productId << " " << e.index;
        EXPECT_EQ (list[e.index].name, e.name) << e.productId << " " << e.index;
        EXPECT_EQ (list[e.index].code, e.code) << e.productId << " " << e.index;
    }
    // Table 5 has table 1's entries.
    const ChannelTable one = getChannelTable (4), five = getChannelTable (14);
    // Only names are compared here, and the loop relies on both tables having 8 inputs, which the
    // first test checks.
    for (size_t i = 0; i < one.inputs.size(); ++i)
        EXPECT_EQ (one.inputs[i].name, five.inputs[i].name);
    // Table 2 lacks table 6's two inputs.
    const ChannelTable two = getChannelTable (8);
    // rfind with position 0 can match only at the start of the name, so a result other than 0
    // means that the name does not begin with "Input".
    for (const auto& e : two.inputs)
        EXPECT_NE (e.name.rfind ("Input", 0), 0u) << e.name;
}

// Every entry of every model's table, in table order, for both directions.
TEST (ChannelTables, EveryEntryOfEveryTable)
{
    using Entries = std::vector<std::pair<std::string, int>>;
    // Serves as the whole output list of ids 12, 20 and 28, which have no outputs beyond the main
    // pair.
    const Entries main = { { "Main L", 32 }, { "Main R", 33 } };
    const Entries synthIn = { { "Main L", 160 },      { "Main R", 161 },      { "Synth Trk 1", 128 }, { "Synth Trk 2", 129 },
                              { "Synth Trk 3", 130 }, { "Synth Trk 4", 131 }, { "Input L", 192 },     { "Input R", 193 } };
    const Entries synthOut = { { "Main L", 32 },     { "Main R", 33 },     { "Synth Trk 1", 0 },
                               { "Synth Trk 2", 1 }, { "Synth Trk 3", 2 }, { "Synth Trk 4", 3 } };
    const Entries drumIn = { { "Main L", 160 }, { "Main R", 161 }, { "BD 1", 128 },      { "SD 2", 129 },       { "RS/CP 3/4", 130 },
                             { "BT 5", 131 },   { "LT 6", 132 },   { "MT/HT 7/8", 133 }, { "CH/OH 9/10", 134 }, { "CY/CB 11/12", 135 } };
    // A copy, so that drumIn keeps its 10 entries for id 8 while id 16 gets 12, with the input
    // pair at the end.
    Entries drumInWithInput = drumIn;
    drumInWithInput.push_back ({ "Input L", 192 });
    drumInWithInput.push_back ({ "Input R", 193 });
    const Entries drumOut = { { "Main L", 32 }, { "Main R", 33 },   { "Main FX L", 70 }, { "Main FX R", 71 },
                              { "BD 1", 0 },    { "SD 2", 1 },      { "RS/CP 3/4", 2 },  { "BT 5", 3 },
                              { "LT 6", 4 },    { "MT/HT 7/8", 5 }, { "CH/OH 9/10", 6 }, { "CY/CB 11/12", 7 } };
    const Entries fxIn = { { "Input L", 160 }, { "Input R", 161 }, { "FX Return L", 128 }, { "FX Return R", 129 } };
    const Entries fxOut = { { "Output L", 32 }, { "Output R", 33 }, { "FX Send L", 0 }, { "FX Send R", 1 } };
    const Entries bassIn = { { "Main L", 160 },     { "Main R", 161 },   { "Kick 1", 128 },    { "Snare 2", 129 },
                             { "Tom 3", 130 },      { "Clap 4", 131 },   { "Cowbell 5", 132 }, { "Cl. Hat 6", 133 },
                             { "Open Hat 7", 134 }, { "Cymbal 8", 135 }, { "Input L", 192 },   { "Input R", 193 } };
    const Entries tracksIn = { { "Main L", 160 },    { "Main R", 161 },    { "Track 1 L", 128 }, { "Track 1 R", 129 },
                               { "Track 2 L", 130 }, { "Track 2 R", 131 }, { "Track 3 L", 132 }, { "Track 3 R", 133 },
                               { "Track 4 L", 134 }, { "Track 4 R", 135 }, { "Input L", 192 },   { "Input R", 193 } };
    // The rows hold references to the lists above, so those lists must stay alive and unchanged
    // while the loop runs.
    const struct
    {
        uint32_t productId;
        const Entries& inputs;
        const Entries& outputs;
    } models[] = {
        { 4, synthIn, synthOut }, { 6, synthIn, synthOut }, { 8, drumIn, drumOut },    { 10, fxIn, fxOut },
        { 22, fxIn, fxOut },      { 12, bassIn, main },     { 14, synthIn, synthOut }, { 16, drumInWithInput, drumOut },
        { 20, tracksIn, main },   { 28, tracksIn, main },
    };
    // Reduces a table to name and code pairs, so that a single vector comparison covers length,
    // order and content. An extra, missing or swapped entry fails it.
    auto entries = [] (const std::vector<ChannelEntry>& list)
    {
        Entries out;
        for (const auto& e : list)
            out.push_back ({ e.name, e.code });
        return out;
    };
    for (const auto& m : models)
    {
        const ChannelTable t = getChannelTable (m.productId);
        EXPECT_EQ (entries (t.inputs), m.inputs) << m.productId;
        EXPECT_EQ (entries (t.outputs), m.outputs) << m.productId;
    }
}
