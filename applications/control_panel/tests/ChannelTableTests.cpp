// The per-model channel tables and their flags.
#include "control_panel/ChannelTable.h"

#include <gtest/gtest.h>

TEST (ChannelTables, SelectionAndFlagsByProductId)
{
    struct Case
    {
        uint32_t productId;
        int table;
        size_t inputs, outputs;
        bool countBased, fixed, selectable;
    };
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
        EXPECT_EQ (channelTableNumber (c.productId), c.table) << c.productId;
        EXPECT_EQ (t.inputs.size(), c.inputs) << c.productId;
        EXPECT_EQ (t.outputs.size(), c.outputs) << c.productId;
        EXPECT_EQ (t.countBasedConfig, c.countBased) << c.productId;
        EXPECT_EQ (t.fixedChannels, c.fixed) << c.productId;
        EXPECT_EQ (t.selectableChannels, c.selectable) << c.productId;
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
        ASSERT_LT (e.index, list.size()) << e.productId << " " << e.index;
        EXPECT_EQ (list[e.index].name, e.name) << e.productId << " " << e.index;
        EXPECT_EQ (list[e.index].code, e.code) << e.productId << " " << e.index;
    }
    // Table 5 has table 1's entries.
    const ChannelTable one = getChannelTable (4), five = getChannelTable (14);
    for (size_t i = 0; i < one.inputs.size(); ++i)
        EXPECT_EQ (one.inputs[i].name, five.inputs[i].name);
    // Table 2 lacks table 6's two inputs.
    const ChannelTable two = getChannelTable (8);
    for (const auto& e : two.inputs)
        EXPECT_NE (e.name.rfind ("Input", 0), 0u) << e.name;
}
