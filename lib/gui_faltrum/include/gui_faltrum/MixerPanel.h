#pragma once

#include <memory>
#include <vector>

#include "gui_faltrum/FLChannelComponent.h"
#include "gui_machine/Panel.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

/** The kit tab's MIXER page: the four track strips, the three effect returns and the two input sides in one
    row. The strips do the editing. */
class MixerPanel : public zandorix::Panel
{
public:
    static constexpr int numTracks = 4;

    explicit MixerPanel (FaltrumAudioProcessor& processor);
    ~MixerPanel() override;

    /** The page's identifier tables; an index beyond a table gives the empty identifier. */
    static const juce::Identifier& trackLevelId (int track);
    static const juce::Identifier& globalMuteId (int track);
    static const juce::Identifier& patternMuteId (int track);

    void resized() override;

    // Declared so that the input strips go first, then the effect strips, then the track strips.
    std::vector<std::unique_ptr<FLChannelComponent>> trackStrips;
    std::vector<std::unique_ptr<FLFXChannelComponent>> fxStrips;
    std::vector<std::unique_ptr<FLInputChannelComponent>> inputStrips;
};

} // namespace Faltrum
