/*
 * Describes two rimshot panels and a hand clap panel as constant tables of eight rows. A row ties
 * a sound parameter to its name, tooltip and place, and a table joins the rows to a panel name and
 * a number. The classes add no behaviour here: a constructor passes its table to VoicePanel, and
 * panelTable() gives out the same table without needing a panel.
 */
#include "gui_korrim/RimshotClapPanels.h"

#include "VoicePanelRows.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

// Shared by the hard and the classic rimshot, so a change of wording shows up in both panels.
constexpr const char* symmetryTip = "Sets rimshot circuit non-linearity for any value except center position.";

// Tune is the one bip row here; Symmetry is uni, unlike the row of that name in the classic panel.
constexpr VoiceControlRow hardRows[] = {
    bip (&Sound_RsHardTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_RsHardSweepTime, "Sweep Time", "Sets the pitch sweep time.", 1),
    uni (&Sound_RsHardSweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    uni (&Sound_RsHardDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    uni (&Sound_RsHardSymmetry, "Symmetry", symmetryTip, 4),
    uni (&Sound_RsHardTickLevel, "Tick", "Sets the level of the transient tick.", 5),
    uni (&Sound_RsHardNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_RsHardLevel, "Level", "Sets the synth volume.", 7),
};

// Decay Time ends in 3, 4 and Symmetry in 4, 3, while the other rows give a single number. The
// crossed pairs belong together: changing one without the other would give two rows the same
// number.
constexpr VoiceControlRow classicRows[] = {
    bip (&Sound_RsClassicTune1, "Tune Osc1", "Sets the pitch of the first oscillator.", 0),
    bip (&Sound_RsClassicTune2, "Tune Osc2", "Sets the pitch of the second oscillator.", 1),
    bip (&Sound_RsClassicOscBalance, "Balance", "Sets the balance between oscillator 1 and oscillator 2.", 2),
    uni (&Sound_RsClassicDecayTime, "Decay Time", "Sets the length of the decay phase.", 3, 4),
    bip (&Sound_RsClassicSymmetry, "Symmetry", symmetryTip, 4, 3),
    uni (&Sound_RsClassicTickLevel, "Tick", "Sets the level of the transient tick.", 5),
    uni (&Sound_RsClassicNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_RsClassicLevel, "Level", "Sets the synth volume.", 7),
};

// These rows are uni throughout, and their numbers follow the list order from 0 to 7.
constexpr VoiceControlRow clapRows[] = {
    uni (&Sound_ClapClassicRate, "Clap Rate", "Sets the rate of the hand claps.", 0),
    uni (&Sound_ClapClassicNumber, "Clap Number", "Sets the number of hand claps.", 1),
    uni (&Sound_ClapClassicRandom, "Random Claps", "Randomizes the timing of the hand claps.", 2),
    uni (&Sound_ClapClassicDecay, "Clap Decay", "Sets the length of the decay phase.", 3),
    uni (&Sound_ClapClassicNoiseTone, "Noise Tone", "Sets the pitch of the noise.", 4),
    uni (&Sound_ClapClassicNoiseDecay, "Noise Decay", "Sets the length of the decay phase of the noise.", 5),
    uni (&Sound_ClapClassicNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_ClapClassicLevel, "Level", "Sets the synth volume.", 7),
};

// The tables are constants at namespace scope, so the references given out by panelTable() stay
// valid however many panels come and go.
constexpr VoicePanelTable hardTable = makeVoicePanelTable ("RimshotHardPanel", 4, hardRows);
constexpr VoicePanelTable classicTable = makeVoicePanelTable ("RimshotClassicPanel", 5, classicRows);
constexpr VoicePanelTable clapTable = makeVoicePanelTable ("HandClapClassicPanel", 6, clapRows);
} // namespace

RimshotHardPanel::RimshotHardPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, hardTable) {}
// This must return the table used by the constructor above; otherwise a caller would read rows
// that differ from the panel's own.
const VoicePanelTable& RimshotHardPanel::panelTable() { return hardTable; }

RimshotClassicPanel::RimshotClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, classicTable) {}
const VoicePanelTable& RimshotClassicPanel::panelTable() { return classicTable; }

HandClapClassicPanel::HandClapClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, clapTable) {}
const VoicePanelTable& HandClapClassicPanel::panelTable() { return clapTable; }
} // namespace Korrim
