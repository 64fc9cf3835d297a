#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A page on the editor's window colour, filling the snapshot. */
struct PageBackdrop : juce::Component
{
    explicit PageBackdrop (std::unique_ptr<juce::Component> c) : page (std::move (c)) { addAndMakeVisible (*page); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    void resized() override { page->setBounds (getLocalBounds()); }
    std::unique_ptr<juce::Component> page;
};
