#pragma once
// The voice panels as data. A panel is a row of up to eight grid columns; each control of a panel is one
// row of its table (what it is, which parameter it edits, what it reads, where it stands and in which order
// a right click tries it). VoicePanel builds, lays out and binds any such table.
//
// Grid: cw = panel width / 8. Columns are laid from x = 0 in column order, column k cw + columnWidthDelta[k]
// wide but never wider than what is left; the width % 8 pixels left over stay empty. A cell's label stands
// at (x + label.dx, 0, w + label.dw, 20) and a knob at (x + control.dx, 20, w + control.dw, 54); the other
// kinds place themselves inside their column (see VoiceControlKind).
//
// A panel with a control of a kind of its own marks its row `custom` and gives its table a factory that
// builds that control (a VoiceControl, see VoicePanel.h); the scheme's steps for such controls are in
// VoicePanelScheme.h.

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>

namespace Korrim
{
class VoicePanel;
class VoiceControl;
struct VoiceControlRow;

enum class VoiceControlKind
{
    unipolarKnob,     ///< 0..127, device value v << 8
    bipolarKnob,      ///< -64..63, device value v * 256 + 16384
    snapKnob,         ///< 0..3, device value v << 8 (0, 256, 512, 768)
    waveformSelector, ///< three waveform buttons at (x, -2, w, 70); index << 8
    sharpWaveform,    ///< five waveform buttons and a "Reset" switch; (index * 2 + (Reset ? 0 : 1)) << 8
    modulationType,   ///< two choices "A"/"B" at (x, 28, w, 58); index << 8
    transient,        ///< entry selector and level slider in one parameter; see TransientValue
    custom            ///< built by the table's factory
};

/** Offsets of a cell against its grid column: x + dx, width w + dw (never below 0). */
struct CellAdjust
{
    int dx = 0;
    int dw = 0;
};

/** One control of a voice panel. */
struct VoiceControlRow
{
    VoiceControlKind kind;
    const juce::Identifier* id; ///< the parameter the control edits
    const char* label;          ///< caption above the control; nullptr for none
    const char* knobName;       ///< the knob's own name; nullptr when it is the label's text
    const char* tooltip;        ///< exactly as shown, trailing blanks kept; nullptr for none
    int column;                 ///< grid column, 0 leftmost
    CellAdjust labelCell;
    CellAdjust controlCell;
    int lookupRank; ///< right-click order: lower ranks are tried first
    bool fades;     ///< has a change highlight that the panel's timer fades

    const char* knobText() const noexcept { return knobName != nullptr ? knobName : (label != nullptr ? label : ""); }
};

/** Makes the control of a `custom` row. */
using VoiceControlFactory = std::unique_ptr<VoiceControl> (*) (VoicePanel&, const VoiceControlRow&);

/** One panel: its rows in screen order and its grid. */
struct VoicePanelTable
{
    const char* className;
    int machineType; ///< its parameter list (getMachineParameterIds) is the panel's watched list
    const VoiceControlRow* rows;
    std::size_t numRows;
    int numColumns;                      ///< grid columns in use, from the left
    std::array<int, 8> columnWidthDelta; ///< widened (+) or narrowed (-) columns
    VoiceControlFactory customFactory = nullptr;
};

template <std::size_t N>
constexpr VoicePanelTable makeVoicePanelTable (const char* className, int machineType, const VoiceControlRow (&rows)[N], int numColumns = 8,
                                               std::array<int, 8> columnWidthDelta = {}, VoiceControlFactory factory = nullptr)
{
    return { className, machineType, rows, N, numColumns, columnWidthDelta, factory };
}

/** Left edge and width of every grid column of a panel of the given width. */
std::array<juce::Range<int>, 8> layOutVoiceColumns (const VoicePanelTable& table, int width);
} // namespace Korrim
