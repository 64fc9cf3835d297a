#include "control_panel/ChannelTable.h"

#include <array>
#include <cstddef>

namespace
{
struct Channel
{
    const char* name;
    int code;
};

struct TableData
{
    const Channel* inputs;
    size_t inputCount;
    const Channel* outputs;
    size_t outputCount;
    bool countBased, fixed, selectable;
};

constexpr Channel kSynthInputs[] = { { "Main L", 160 },      { "Main R", 161 },      { "Synth Trk 1", 128 }, { "Synth Trk 2", 129 },
                                     { "Synth Trk 3", 130 }, { "Synth Trk 4", 131 }, { "Input L", 192 },     { "Input R", 193 } };
constexpr Channel kSynthOutputs[] = { { "Main L", 32 },     { "Main R", 33 },     { "Synth Trk 1", 0 },
                                      { "Synth Trk 2", 1 }, { "Synth Trk 3", 2 }, { "Synth Trk 4", 3 } };

constexpr Channel kDrumInputs[] = { { "Main L", 160 },     { "Main R", 161 },      { "BD 1", 128 },    { "SD 2", 129 },
                                    { "RS/CP 3/4", 130 },  { "BT 5", 131 },        { "LT 6", 132 },    { "MT/HT 7/8", 133 },
                                    { "CH/OH 9/10", 134 }, { "CY/CB 11/12", 135 }, { "Input L", 192 }, { "Input R", 193 } };
constexpr Channel kDrumOutputs[] = { { "Main L", 32 }, { "Main R", 33 },   { "Main FX L", 70 }, { "Main FX R", 71 },
                                     { "BD 1", 0 },    { "SD 2", 1 },      { "RS/CP 3/4", 2 },  { "BT 5", 3 },
                                     { "LT 6", 4 },    { "MT/HT 7/8", 5 }, { "CH/OH 9/10", 6 }, { "CY/CB 11/12", 7 } };

constexpr Channel kEffectInputs[] = { { "Input L", 160 }, { "Input R", 161 }, { "FX Return L", 128 }, { "FX Return R", 129 } };
constexpr Channel kEffectOutputs[] = { { "Output L", 32 }, { "Output R", 33 }, { "FX Send L", 0 }, { "FX Send R", 1 } };

constexpr Channel kBeatInputs[] = { { "Main L", 160 },     { "Main R", 161 },   { "Kick 1", 128 },    { "Snare 2", 129 },
                                    { "Tom 3", 130 },      { "Clap 4", 131 },   { "Cowbell 5", 132 }, { "Cl. Hat 6", 133 },
                                    { "Open Hat 7", 134 }, { "Cymbal 8", 135 }, { "Input L", 192 },   { "Input R", 193 } };
constexpr Channel kTrackInputs[] = { { "Main L", 160 },    { "Main R", 161 },    { "Track 1 L", 128 }, { "Track 1 R", 129 },
                                     { "Track 2 L", 130 }, { "Track 2 R", 131 }, { "Track 3 L", 132 }, { "Track 3 R", 133 },
                                     { "Track 4 L", 134 }, { "Track 4 R", 135 }, { "Input L", 192 },   { "Input R", 193 } };
constexpr Channel kMainOutputs[] = { { "Main L", 32 }, { "Main R", 33 } };

template <size_t I, size_t O>
constexpr TableData table (const Channel (&in)[I], size_t inputCount, const Channel (&out)[O], bool countBased, bool fixed, bool selectable)
{
    return TableData { in, inputCount <= I ? inputCount : I, out, O, countBased, fixed, selectable };
}

// Tables 1 to 7; table 2 is table 6 without the two inputs at its end.
constexpr std::array<TableData, 7> kTables = {
    table (kSynthInputs, 8, kSynthOutputs, false, false, true),  table (kDrumInputs, 10, kDrumOutputs, false, false, true),
    table (kEffectInputs, 4, kEffectOutputs, true, true, false), table (kBeatInputs, 12, kMainOutputs, true, true, false),
    table (kSynthInputs, 8, kSynthOutputs, true, true, false),   table (kDrumInputs, 12, kDrumOutputs, true, true, false),
    table (kTrackInputs, 12, kMainOutputs, true, true, false),
};

static_assert (kTables[0].inputCount == 8 && kTables[0].outputCount == 6);
static_assert (kTables[1].inputCount == 10 && kTables[1].outputCount == 12);
static_assert (kTables[5].inputCount == 12 && kTables[6].outputCount == 2);
} // namespace

int channelTableNumber (uint32_t productId)
{
    switch (productId)
    {
        case 4:
        case 6: return 1;
        case 8: return 2;
        case 10:
        case 22: return 3;
        case 12: return 4;
        case 14: return 5;
        case 16: return 6;
        case 20:
        case 28: return 7;
        default: return 0;
    }
}

ChannelTable getChannelTable (uint32_t productId)
{
    ChannelTable result;
    const int number = channelTableNumber (productId);
    if (number == 0)
        return result;
    const TableData& t = kTables[size_t (number - 1)];
    for (size_t i = 0; i < t.inputCount; ++i)
        result.inputs.push_back ({ t.inputs[i].name, t.inputs[i].code });
    for (size_t i = 0; i < t.outputCount; ++i)
        result.outputs.push_back ({ t.outputs[i].name, t.outputs[i].code });
    result.countBasedConfig = t.countBased;
    result.fixedChannels = t.fixed;
    result.selectableChannels = t.selectable;
    return result;
}
