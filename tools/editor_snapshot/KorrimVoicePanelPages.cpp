/*
 * Lists and builds the voice panels and the machine pages that hold them. The voice panel entries
 * come from the class registry, so a newly registered class appears without a change here. For a
 * voice panel, distinct values are written into the sound first, then the panel is created on it,
 * ticked and its highlights faded out. A machine page is built on the kit as the rig supplies it,
 * with no values written.
 */
#include "KorrimVoicePanelPages.h"

#include "gui_korrim/SynthPanel.h"
#include "gui_korrim/VoicePanels.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_model/Kit.h"
#include "support/KorrimEditorRig.h"

namespace KorrimPages
{
namespace
{
/** A value each kind shows distinctly, varied along the row. */
int showcaseValue (Korrim::VoiceControlKind kind, int index)
{
    using Kind = Korrim::VoiceControlKind;
    // Values carry their step in the high byte, hence the factor 256. The odd multipliers spread
    // neighbouring rows and the modulus keeps them in range: a unipolar knob in row 0 gets 17 *
    // 256 = 4352, and in row 9 gets (17 + 117) % 128 = 6, so 1536.
    switch (kind)
    {
        case Kind::unipolarKnob: return ((17 + 13 * index) % 128) * 256;
        case Kind::bipolarKnob: return ((24 + 11 * index) % 128) * 256;
        case Kind::snapKnob: return (index % 4) * 256;
        case Kind::waveformSelector: return ((1 + index) % 3) * 256;
        case Kind::modulationType: return 256;
        case Kind::sharpWaveform: return 5 * 256; // the third waveform, free running
        case Kind::transient: return 13 * 256;    // "B1" at level 2
        case Kind::custom: return 256;            // a switch on, the second choice, a list knob's second item
    }
    return 0;
}
} // namespace

std::vector<Page> withVoicePanelPages (const std::vector<Page>& before)
{
    auto all = before;
    for (const auto& c : Korrim::voicePanelClasses())
        all.push_back ({ c.table().className, 904, 96, "voice panel of the machine page" });
    for (const auto* name : { "SynthPanel0", "SynthPanel4", "SynthPanel8" })
        all.push_back ({ name, 1000, 112, "machine page of a track (the number after the class name)" });
    return all;
}

std::unique_ptr<juce::Component> makeVoicePanelPage (const juce::String& className, tltest::KorrimEditorRig& rig)
{
    if (className.startsWith ("SynthPanel"))
    {
        // The prefix is 10 characters long. Turning the number back into text rejects loose
        // spellings: "SynthPanel07" parses as 7 but "7" differs from "07", and a bare "SynthPanel"
        // parses as 0 but "0" differs from the empty text. Tracks 0 to 11 are accepted, more than
        // the three listed.
        const int track = className.substring (10).getIntValue();
        if (className.substring (10) != juce::String (track) || track < 0 || track > 11)
            return nullptr;
        auto page = std::make_unique<Korrim::SynthPanel> (rig.processor(), &rig.model().getKit().getSound (track), track);
        page->setParameterIds (Korrim::Sound_MachineType);
        page->setHue (14);
        rig.tick();
        return page;
    }
    const auto* c = Korrim::findVoicePanelClass (className);
    if (c == nullptr)
        return nullptr;
    constexpr int track = 1;
    auto& sound = rig.model().getKit().getSound (track);
    const auto& table = c->table();
    // Written before the panel is created below, so it starts out on these values. The row index
    // varies them, which keeps controls of one kind apart.
    for (std::size_t i = 0; i < table.numRows; ++i)
        sound.setValueFromMachine (*table.rows[i].id, showcaseValue (table.rows[i].kind, static_cast<int> (i)), false);
    auto panel = c->create (rig.processor(), track);
    panel->setHue (14); // the machine page's hue
    rig.tick();
    // Steps the fade by hand instead of waiting for it, and after the tick, so a highlight lit by
    // that tick is faded too.
    for (int i = 0; i < 40; ++i)
        panel->fadeHighlights();
    return panel;
}
} // namespace KorrimPages
