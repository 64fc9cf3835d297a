/*
 * Describes the controls of four snare drum voice panels as constant tables and hands each table
 * to the shared VoicePanel base. The panel classes add no behaviour of their own: a constructor
 * passes on the processor, the track and its table, and panelTable returns that same table.
 * Changing a control therefore means editing a row, not a class.
 */
#include "gui_korrim/SnareDrumPanels.h"

#include "VoicePanelRows.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

// Rows hold the address of each parameter id, because an address is a constant expression even
// where the id itself is only set up at program start. Two rows carry a fifth number, and these
// swap places with the fourth: Tick has 4, 5 and Noise Decay has 5, 4. Change them as a pair, or
// one number is used twice and another goes missing.
constexpr VoiceControlRow hardRows[] = {
    bip (&Sound_SdHardTune, "Tune", "Sets the pitch of the oscillators. The interval between them is fixed.", 0),
    uni (&Sound_SdHardSweepTime, "Sweep Time", "Sets the pitch sweep time.", 1),
    uni (&Sound_SdHardSweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    uni (&Sound_SdHardDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    uni (&Sound_SdHardTickLevel, "Tick", "Sets the level of the transient tick.", 4, 5),
    uni (&Sound_SdHardNoiseDecay, "Noise Decay", "Sets the length of the noise decay phase.", 5, 4),
    uni (&Sound_SdHardNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_SdHardLevel, "Level", "Sets the synth volume.", 7),
};

// Detune and Balance are the swapped pair here, with 1, 2 and 2, 1. Balance is built with bip,
// Detune with uni.
constexpr VoiceControlRow classicRows[] = {
    bip (&Sound_SdClassicTune, "Tune", "Sets the common pitch of the oscillators.", 0),
    uni (&Sound_SdClassicDetune, "Detune", "Sets the pitch of the second oscillator in relation to the first.", 1, 2),
    bip (&Sound_SdClassicOscBalance, "Balance", "Sets the balance between the levels of oscillator 1 and oscillator 2.", 2, 1),
    uni (&Sound_SdClassicDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    uni (&Sound_SdClassicSnapAmount, "Snap Amount", "Sets the amount of snap.", 4),
    uni (&Sound_SdClassicNoiseDecay, "Noise Decay", "Sets the length of the noise decay phase.", 5),
    uni (&Sound_SdClassicNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_SdClassicLevel, "Level", "Sets the synth volume.", 7),
};

// Three rows trade numbers in a ring: FM Decay Time goes from 2 to 4, FM Amount from 4 to 5 and
// Noise Decay from 5 to 2. All three have to be edited together to keep each number used once. The
// name given to the second row differs from its label only in case, which matters to an exact
// string comparison.
constexpr VoiceControlRow fmRows[] = {
    bip (&Sound_SdFmTune, "Tune", "Sets the pitch of the first (modulated) oscillator.", 0),
    named (bip (&Sound_SdFmFmTune, "FM Tune", "Sets the pitch of the second (modulating) oscillator.", 1), "Fm Tune"),
    labelCell (uni (&Sound_SdFmFmDecayTime, "FM Decay Time", "Sets the decay time of the second (modulating) oscillator.", 2, 4), -2, 4),
    uni (&Sound_SdFmDecayTime, "Decay Time", "Sets the decay time of the first (modulated) oscillator.", 3),
    uni (&Sound_SdFmFmAmount, "FM Amount", "Sets the amount of frequency modulation from the second oscillator to the first.", 4, 5),
    uni (&Sound_SdFmNoiseDecay, "Noise Decay", "Sets the length of the noise decay phase.", 5, 2),
    uni (&Sound_SdFmNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_SdFmLevel, "Level", "Sets the synth volume.", 7),
};

// The labels and the strings given to named do not line up in this table. "Body Decay" is the
// label of row 3 but the name given to row 2, and row 3 is named "Decay Time", so a search by
// string must know which of the two it is using. Noise Balance is built with uni although the
// classic Balance uses bip, so the label does not tell the kind of control.
constexpr VoiceControlRow naturalRows[] = {
    bip (&Sound_SdNaturalTune, "Tune", "Sets the pitch of the first oscillator.", 0),
    uni (&Sound_SdNaturalNoiseDecay, "Noise Decay", "Sets the length of the noise decay phase.", 1),
    named (uni (&Sound_SdNaturalNoiseBalance, "Noise Balance", "Sets the balance between the noise and the oscillator.", 2), "Body Decay"),
    named (uni (&Sound_SdNaturalBodyDecay, "Body Decay", "Sets the length of the decay phase of the oscillator.", 3), "Decay Time"),
    named (uni (&Sound_SdNaturalNoiseHPF, "Noise HPF", "Sets the highpass filtering cutoff frequency.", 4), "Snap Amount"),
    labelCell (named (uni (&Sound_SdNaturalNoiseLPF, "Noise LPF", "Sets the lowpass filtering cutoff frequency.", 5), "Noise Decay"), 4,
               -8),
    labelCell (named (uni (&Sound_SdNaturalNoiseResonance, "Noise Resonance",
                           "Adds a resonant peak to the Noise LPF. Zero value quenches noise resonance altogether.", 6),
                      "Waveform"),
               -6, 12),
    uni (&Sound_SdNaturalLevel, "Level", "Sets the volume of the sound.", 7),
};

// The tables are evaluated at compile time, so whatever goes into a row must be a constant
// expression. Each row array has to be defined above its table.
constexpr VoicePanelTable hardTable = makeVoicePanelTable ("SnareDrumHardPanel", 2, hardRows);
constexpr VoicePanelTable classicTable = makeVoicePanelTable ("SnareDrumClassicPanel", 3, classicRows);
constexpr VoicePanelTable fmTable = makeVoicePanelTable ("SnareDrumFMPanel", 14, fmRows);
constexpr VoicePanelTable naturalTable = makeVoicePanelTable ("SnareDrumNaturalPanel", 23, naturalRows);
} // namespace

SnareDrumHardPanel::SnareDrumHardPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, hardTable) {}
// The reference stays valid for the whole run, since the table has static storage. It must name
// the table given to the constructor above, or callers would read a different layout from the one
// the panel was built with.
const VoicePanelTable& SnareDrumHardPanel::panelTable() { return hardTable; }

SnareDrumClassicPanel::SnareDrumClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, classicTable) {}
const VoicePanelTable& SnareDrumClassicPanel::panelTable() { return classicTable; }

SnareDrumFMPanel::SnareDrumFMPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, fmTable) {}
const VoicePanelTable& SnareDrumFMPanel::panelTable() { return fmTable; }

SnareDrumNaturalPanel::SnareDrumNaturalPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, naturalTable) {}
const VoicePanelTable& SnareDrumNaturalPanel::panelTable() { return naturalTable; }
} // namespace Korrim
