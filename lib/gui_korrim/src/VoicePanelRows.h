/*
 * Constant-expression builders for table rows. The functions named after a control type go through
 * make(), which fills the whole row, while named(), labelCell() and controlCell() take a finished
 * row and return a changed copy. They can therefore be nested, as in labelCell (uni (...), 2, -4).
 */
#pragma once
// Shorthands for writing voice panel tables. A row's right-click rank defaults to its column.

#include "gui_korrim/VoicePanelTable.h"

namespace Korrim::VoiceRows
{
constexpr VoiceControlRow make (VoiceControlKind kind, const juce::Identifier* id, const char* label, const char* tooltip, int column,
                                int rank, bool fades)
{
    // Any negative rank means that none was given. The null pointer is the knob name, which
    // named() can fill in later.
    return { kind, id, label, nullptr, tooltip, column, {}, {}, rank < 0 ? column : rank, fades };
}

constexpr VoiceControlRow uni (const juce::Identifier* id, const char* label, const char* tooltip, int column, int rank = -1)
{
    return make (VoiceControlKind::unipolarKnob, id, label, tooltip, column, rank, true);
}

constexpr VoiceControlRow bip (const juce::Identifier* id, const char* label, const char* tooltip, int column, int rank = -1)
{
    return make (VoiceControlKind::bipolarKnob, id, label, tooltip, column, rank, true);
}

constexpr VoiceControlRow snap (const juce::Identifier* id, const char* label, const char* tooltip, int column, int rank = -1)
{
    return make (VoiceControlKind::snapKnob, id, label, tooltip, column, rank, true);
}

/** A control without change highlight (selectors, switches). */
constexpr VoiceControlRow choice (VoiceControlKind kind, const juce::Identifier* id, const char* label, const char* tooltip, int column,
                                  int rank = -1)
{
    return make (kind, id, label, tooltip, column, rank, false);
}

constexpr VoiceControlRow named (VoiceControlRow r, const char* knobName)
{
    r.knobName = knobName;
    return r;
}

constexpr VoiceControlRow labelCell (VoiceControlRow r, int dx, int dw)
{
    // dx moves the label's left edge and dw is added to the column width, so dw -10 in a column of
    // 100 gives a label 90 wide.
    r.labelCell = { dx, dw };
    return r;
}

constexpr VoiceControlRow controlCell (VoiceControlRow r, int dx, int dw)
{
    r.controlCell = { dx, dw };
    return r;
}
} // namespace Korrim::VoiceRows
