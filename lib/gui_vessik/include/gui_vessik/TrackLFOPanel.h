#pragma once

#include "gui_vessik/LFOPanel.h"

namespace Vessik
{
class Sound;

/** One of the two LFOs of a track sound, laid out in one row. */
class TrackLFOPanel : public LfoPage
{
public:
    static constexpr int highestMultiplier = 35;

    TrackLFOPanel (VessikAudioProcessor& processor, Sound* sound, int trackNumber, int menuMask);

    void resized() override;
    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;

    SmallLabel depthACaption { "Depth A" }, depthBCaption { "Depth B" };
};
} // namespace Vessik
