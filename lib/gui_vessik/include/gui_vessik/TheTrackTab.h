#pragma once
// The whole sound editor of one synthesizer track: every sound page of the track, bound to the
// track's sound, in seven titled sections. Bound to its track for life. Message thread only.

#include "gui_machine/StaticPanel.h"

#include <functional>
#include <memory>

namespace Vessik
{
class Sound;
class SoundModulationTabContent;
class VessikAudioProcessor;

class TheTrackTab : public juce::Component
{
public:
    /** The tab of a sound track 0..3; another number takes the nearest track, for the sound and
        for the track level alike. */
    TheTrackTab (VessikAudioProcessor& processor, int track);
    ~TheTrackTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One of the sound's controller sources: five rows, every destination box on the track with
        source number 4, hue 10, slot i bound to depth (i) and destination (i). */
    static std::unique_ptr<SoundModulationTabContent>
    makeSoundModulationTab (VessikAudioProcessor& processor, const juce::String& title, Sound& sound,
                            const std::function<const juce::Identifier&(std::uint64_t)>& destinationLookup,
                            const std::function<const juce::Identifier&(std::uint64_t)>& depthLookup);

    const int trackIndex;
    // In the order built; destroyed in reverse.
    std::unique_ptr<Zandorix::StaticTabSet> oscillators, filters, envelopes, lfos, modulators;
    std::unique_ptr<Zandorix::StaticPanel> amp, soundSettings;
};
} // namespace Vessik
