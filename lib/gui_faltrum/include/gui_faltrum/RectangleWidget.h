#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Faltrum
{

/** A plain opaque rectangle in its fill colour (the effect pages' connector lines); takes no mouse. */
class RectangleWidget : public juce::Component
{
public:
    enum ColourIds
    {
        fillColourId = 0x390002
    };

    RectangleWidget();
    void paint (juce::Graphics&) override;
};

} // namespace Faltrum
