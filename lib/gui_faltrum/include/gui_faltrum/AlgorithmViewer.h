#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/Icons.h"

namespace Faltrum
{

/** The operator diagram of one of the eight FM algorithms, drawn at natural size on the bottom edge. */
class AlgorithmViewer : public juce::Component
{
public:
    AlgorithmViewer();
    ~AlgorithmViewer() override;

    /** Shows the diagram of an algorithm value 0..7; other values are ignored. */
    void showAlgorithm (int n);
    int getShownAlgorithm() const noexcept { return shown; }
    const std::vector<std::unique_ptr<SvgIcon>>& getIcons() const noexcept { return icons; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numAlgorithms = 8;
    static constexpr juce::uint32 backgroundColour = 0xff262a29;
    /** The SVG text of each diagram, in algorithm order. */
    static const std::vector<juce::String>& diagrams();

private:
    std::vector<std::unique_ptr<SvgIcon>> icons;
    int shown = 0;
};

/** Steps the algorithm: direction 1 points right (next), 0 left (previous). */
class AlgorithmArrowButton : public juce::Button, public HasHue
{
public:
    explicit AlgorithmArrowButton (int direction);

    void setHue (int newHue) override
    {
        hue = newHue;
        repaint();
    }
    /** The arrow's two segments for a button size. */
    static juce::Path arrowPath (int direction, int width, int height);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const int direction;
};

} // namespace Faltrum
