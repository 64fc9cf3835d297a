#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The trigger dot beside a track tab's title: 16 x 16, lit by the track's trigger level (0..1). */
class TrackTrig : public juce::Component
{
public:
    static constexpr int size = 16;
    /** Levels below this show the dark square only. */
    static constexpr float visibleLevel = 0.01f;

    TrackTrig();

    /** Stores the level and repaints when it moved by more than 0.01; returns whether it repainted. */
    bool updateLevel (float newLevel);

    void paint (juce::Graphics&) override;

    float level = 0.0f;
};
