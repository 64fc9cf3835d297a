#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** The drum machine's 32 sound tag names; bit i of a tag mask stands for entry i. A model with
    tags of its own hands its list to tagMaskToNames and TagButtons. */
extern const juce::StringArray tagNames;

/** Names of the set bits of a tag mask, lowest bit first; a bit without a name gives none. */
juce::StringArray tagMaskToNames (uint32_t mask, const juce::StringArray& names = tagNames);

/** 32 toggle buttons, one per tag of the model's list (a missing name leaves its button blank),
    announcing a user's change; the owner reads tagMask. */
class TagButtons : public juce::Component, public SafeChangeBroadcaster, public juce::Button::Listener, public HasHue
{
public:
    explicit TagButtons (const juce::StringArray& names = tagNames);
    ~TagButtons() override;

    /** Shows the mask without a change message. */
    void setTagMask (uint32_t mask);

    ColorfulActionButton& getButton (int index) { return *buttons[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;

    uint32_t tagMask = 0;
    /** false: 4 columns by 8 rows; true: 8 columns by 4 rows. */
    bool wideLayout = false;

private:
    std::array<std::unique_ptr<ColorfulActionButton>, 32> buttons;
};
