/*
 * Two constant row tables describe the knobs of the bass tom and tom panels. The panel
 * constructors pass their table to VoicePanel, which builds the controls, places them and ties
 * them to the track's parameters. The static panelTable() functions return the same tables without
 * a panel, so the panel class list can read a machine type or class name before anything is
 * created.
 */
#include "gui_korrim/TomPanels.h"

#include "VoicePanelRows.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

// The last number in a row is its zero-based column. It also serves as the right-click rank, since
// no row here gives one.
constexpr VoiceControlRow bassTomRows[] = {
    bip (&Sound_BtClassicTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_BtClassicDecayTime, "Decay Time", "Sets the length of the decay phase.", 1),
    snap (&Sound_BtClassicSnap, "Snap", "Sets the length of the snap transient.", 2),
    uni (&Sound_BtClassicNoiseLevel, "Noise", "Sets the noise level.", 3),
    uni (&Sound_BtClassicLevel, "Level", "Sets the synth volume.", 4),
};

// The decay parameter is registered as "Sound_XyClassicDecayTime"; the tom's others begin "Sound_XtClassic".
constexpr VoiceControlRow tomRows[] = {
    bip (&Sound_XtClassicTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_XtClassicSweepTime, "Sweep Time", "Sets the pitch sweep time.", 1),
    uni (&Sound_XtClassicSweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    uni (&Sound_XyClassicDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    bip (&Sound_XtClassicNoiseTone, "Noise Tone", "Sets the pitch of the noise.", 4),
    uni (&Sound_XtClassicNoiseDecay, "Noise Decay", "Sets the length of the noise decay phase.", 5),
    uni (&Sound_XtClassicNoiseLevel, "Noise", "Sets the noise level.", 6),
    uni (&Sound_XtClassicLevel, "Level", "Sets the synth volume.", 7),
};

// The bass tom rows fill columns 0 to 4 and the tom rows 0 to 7. A column at or beyond its table's
// column count gets zero width in layOutVoiceColumns().
constexpr VoicePanelTable bassTomTable = makeVoicePanelTable ("BassTomClassicPanel", 7, bassTomRows, 5);
constexpr VoicePanelTable tomTable = makeVoicePanelTable ("TomClassicPanel", 8, tomRows);
} // namespace

BassTomClassicPanel::BassTomClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, bassTomTable) {}
const VoicePanelTable& BassTomClassicPanel::panelTable() { return bassTomTable; }

TomClassicPanel::TomClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, tomTable) {}
const VoicePanelTable& TomClassicPanel::panelTable() { return tomTable; }
} // namespace Korrim
