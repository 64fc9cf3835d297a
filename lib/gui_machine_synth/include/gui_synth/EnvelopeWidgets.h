/*
 * Declares two controls for editing an envelope: a button row that packs shape and restart into
 * one integer, and a graph with draggable stages. The row reports through its change broadcaster,
 * while the graph has its own listener interface with one callback per stage. In the graph the
 * four stage setters share one indexed private setter, and updateShape derives the pixel path and
 * handles from the envelope data.
 */
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** The envelope shape row: RESTART, six shape buttons and INFINITE. Value = shape × 2 + restart bit. */
class SelectEnvelopeShape : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    static constexpr int numShapes = 6;

    SelectEnvelopeShape();
    ~SelectEnvelopeShape() override;

    /** Shows value v (shape v / 2, restart v odd) without a broadcast. */
    void setValue (int v);
    // With six shapes the encoding spans 0..11. For example, 7 is shape 3 with restart on. It has
    // no room for the INFINITE state.
    int getValue() const noexcept { return value; }

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void setHue (int newHue) override;

    ColorfulActionButton restartButton { "RESTART", "Toggle envelope restart." };
    ColorfulActionButton infiniteButton { "INFINITE", "Toggle infinite release." };
    // The row owns these buttons, and a slot is null until it is filled.
    std::array<std::unique_ptr<ColourfulFontButton>, numShapes> shapeButtons;

private:
    int value = 0;
};

/** An envelope graph whose attack, decay, sustain and release handles are dragged with the mouse. */
template <typename Envelope>
class EnvelopeSelector : public juce::Component, public HasHue, public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The first argument is the sender, so one listener can serve several graphs.
        virtual void attackChanged (EnvelopeSelector*, int) = 0;
        virtual void decayChanged (EnvelopeSelector*, int) = 0;
        virtual void sustainChanged (EnvelopeSelector*, int) = 0;
        virtual void releaseChanged (EnvelopeSelector*, int) = 0;
    };

    static constexpr int margin = 10;

    EnvelopeSelector();

    // The stage numbers 0..3 follow the order of the handles in points, so the two must change
    // together.
    void setAttack (int v) { setStage (0, v); }
    void setDecay (int v) { setStage (1, v); }
    void setSustain (int v) { setStage (2, v); }
    void setRelease (int v) { setStage (3, v); }
    void setShape (int v);

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Rebuilds the path and the handle points in pixels. */
    void updateShape();

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    Envelope envelope;
    bool restart = false;
    juce::Path path;
    std::vector<GraphHandle> points; ///< attack, decay, sustain, release, in pixels
    bool dragging = false;
    // Starts at -1, which is outside the stage numbers 0..3.
    int dragStage = -1;
    int dragStartValue = 0;
    zandorix::LineGridComponent grid;

private:
    void setStage (int stage, int v);
    int& stage (int index);
    void clearActive();
    // Plain pointers that do not own the listeners, so a listener must be removed before it is
    // destroyed.
    std::vector<Listener*> listeners;
};

// Stops each including file from instantiating this version itself. The larger members have no
// bodies in this header, so another Envelope type needs its own explicit instantiation where they
// are defined.
extern template class EnvelopeSelector<EnvDataInfRelease>;
