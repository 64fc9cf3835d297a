/*
 * Defines the voice panel for disabledMachineType: its constant table carries no control rows, and
 * the constructor hands that table to VoicePanel.
 */
#include "gui_korrim/NoMachinePanel.h"

#include "korrim_storage/KorrimMachineTypes.h"

namespace Korrim
{
namespace
{
constexpr VoicePanelTable noMachineTable { "NoMachinePanel", disabledMachineType, nullptr, 0, 8, {}, nullptr };
} // namespace

NoMachinePanel::NoMachinePanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, noMachineTable) {}
const VoicePanelTable& NoMachinePanel::panelTable() { return noMachineTable; }
} // namespace Korrim
