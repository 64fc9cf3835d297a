#pragma once
// Opening an editor: from construction to its first full frame painted in software.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace editoropen
{
/** Seconds from making the editor (make()) through one update tick (tick()) to its first full software
    frame; the editor is deleted afterwards, outside the time. */
template <typename Make, typename Tick>
double openAndPaint (Make make, Tick tick)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto editor = make();
    tick();
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    }
    benchmark::DoNotOptimize (frame.getPixelAt (1, 1));
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    editor.reset();
    return seconds;
}
} // namespace editoropen
