/*
 * Lays out the mixer as one row of strips: tracks, then effect returns, then inputs. The
 * constructor makes each strip, gives it the parameter ids it works on and puts it in one of three
 * owning lists. resized() walks these lists in the same order and hands out the width from the
 * left until none remains.
 */
#include "gui_faltrum/MixerPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
template <std::size_t N>
const juce::Identifier& entryOf (const std::array<juce::Identifier, N>& table, int index)
{
    // Static, so that the returned reference stays valid; an index outside the table gets this
    // null identifier.
    static const juce::Identifier none;
    return index >= 0 && (std::size_t) index < N ? table[(std::size_t) index] : none;
}

template <typename Strip>
Strip& addStrip (std::vector<std::unique_ptr<Strip>>& list, std::unique_ptr<Strip> strip, const char* componentId, const juce::String& name,
                 int hue)
{
    // The reference is taken before the move. The strip keeps its address when the list takes over
    // the pointer, even if the list grows later, so s can be returned.
    auto& s = *strip;
    s.setComponentID (componentId);
    s.setName (name);
    s.setHue (hue);
    list.push_back (std::move (strip));
    return s;
}
} // namespace

const juce::Identifier& MixerPanel::trackLevelId (int track)
{
    static const std::array<juce::Identifier, 4> table { Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4 };
    return entryOf (table, track);
}

const juce::Identifier& MixerPanel::globalMuteId (int track)
{
    // This table has eight entries, the other two have four: index 5 finds a global mute here but
    // gets the null identifier for its level and pattern mute.
    static const std::array<juce::Identifier, 8> table {
        Settings_TrackMute1, Settings_TrackMute2, Settings_TrackMute3, Settings_TrackMute4,
        Settings_TrackMute5, Settings_TrackMute6, Settings_TrackMute7, Settings_TrackMute8
    };
    return entryOf (table, track);
}

const juce::Identifier& MixerPanel::patternMuteId (int track)
{
    static const std::array<juce::Identifier, 4> table { Kit_PatternTrackMute1, Kit_PatternTrackMute2, Kit_PatternTrackMute3,
                                                         Kit_PatternTrackMute4 };
    return entryOf (table, track);
}

MixerPanel::MixerPanel (FaltrumAudioProcessor& processor)
{
    for (int t = 0; t < numTracks; ++t)
    {
        auto& s = addStrip (trackStrips, std::make_unique<FLChannelComponent> (processor, t, "Track " + juce::String (t + 1)),
                            "MixerChannel", juce::String (t), 10);
        s.setParameterIds (trackLevelId (t), globalMuteId (t), patternMuteId (t));
        addAndMakeVisible (s);
    }

    const struct
    {
        const char* name;
        int hue;
        const juce::Identifier& id;
    } returns[] = { { "Chorus", 12, FX_ChorusMixVolume }, { "Delay", 11, FX_DelayVolume }, { "Reverb", 14, FX_ReverbVolume } };
    for (const auto& r : returns)
    {
        auto& s = addStrip (fxStrips, std::make_unique<FLFXChannelComponent> (processor, r.name), "MixerFxChannel", r.name, r.hue);
        s.setParameterId (r.id);
        addAndMakeVisible (s);
    }

    const struct
    {
        const char* name;
        const juce::Identifier &level, &pan;
    } inputs[] = { { "Input L", FX_MasterInputLevel1, FX_MasterInputPan1 }, { "Input R", FX_MasterInputLevel2, FX_MasterInputPan2 } };
    for (const auto& in : inputs)
    {
        auto& s = addStrip (inputStrips, std::make_unique<FLInputChannelComponent> (processor, in.name), "MixerInputChannel", in.name, 10);
        s.setParameterIds (in.level, in.pan);
        addAndMakeVisible (s);
    }
}

MixerPanel::~MixerPanel()
{
    // The strips are deleted while the panel is still a whole component, the last group first.
    inputStrips.clear();
    fxStrips.clear();
    trackStrips.clear();
}

void MixerPanel::resized()
{
    int w = juce::jmax (getWidth() - 16, 0);
    const int h = juce::jmax (getHeight() - 20, 0);
    int x = 8;
    const auto place = [&] (juce::Component& strip)
    {
        // A full slot of 48 holds a strip 44 wide: the first slot starts at 8, its strip at 10 and
        // the next slot at 56. If only 30 remain, the strip gets 26 and those after it get width
        // 0.
        const int slot = juce::jmin (48, w);
        strip.setBounds (x + 2, 10, juce::jmax (0, slot - 4), h);
        x += slot;
        w -= slot;
    };
    const auto gap = [&]
    {
        const int g = juce::jmin (64, w);
        x += g;
        w -= g;
    };
    for (auto& s : trackStrips)
        place (*s);
    gap();
    for (auto& s : fxStrips)
        place (*s);
    gap();
    for (auto& s : inputStrips)
        place (*s);
}

} // namespace Faltrum
