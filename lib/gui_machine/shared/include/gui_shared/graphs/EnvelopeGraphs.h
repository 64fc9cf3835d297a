#pragma once

#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** Owner updates that arrive while the user drags a stage are held back and applied when the drag ends or
    the mouse leaves, so the graph never stays stale. */
struct HeldEnvelopeValues
{
    std::optional<float> values[4];
};

/** A drum sound's amplitude envelope: attack ramp, hold plateau (0: automatic) and decay (127: infinite). */
class AmpEnvelopeGraph : public juce::Component, public SafeChangeBroadcaster, public HasHue, public juce::SettableTooltipClient
{
public:
    AmpEnvelopeGraph();

    void setAttack (float v);
    void setHold (float v);
    void setDecay (float v);
    juce::AffineTransform getGraphTransform() const;
    /** The curve in unit coordinates; places the handles as it goes. */
    juce::Path buildCurvePath (float a, float h, float d);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr int margin = 10;
    static constexpr float segment = 0.33f;
    static constexpr float infiniteDecayFraction = 1.0f;
    /** The hold (as a fraction of 127) that hides the hold handle and shows `autoText` in its place. */
    float automaticHoldFraction = 0.0f;

    std::vector<GraphHandle> handles; ///< attack, hold, decay
    float attack = 0.0f, hold = 0.0f, decay = 0.0f;
    juce::String autoText { "Auto" };
    bool armed = false;
    bool dragging = false;
    float dragStart = 0.0f;

private:
    void setStage (int stage, float v);
    void applyHeldValues();
    float& stage (int index);
    HeldEnvelopeValues held;
};

/** Envelope with a release above 126 meaning infinite. */
struct EnvDataInfRelease : EnvData
{
    EnvDataInfRelease() { releaseRange = { 0, 126 }; }
};

/** Envelope with a decay and a release above 126 meaning infinite. */
struct EnvDataInfDecayInfRelease : EnvData
{
    EnvDataInfDecayInfRelease()
    {
        decayRange = { 0, 126 };
        releaseRange = { 0, 126 };
    }
};

/** An attack, decay, sustain, release envelope drawn from createEnvelopePath; attack, decay and release
    are dragged sideways, sustain up and down. */
template <typename Envelope>
class EnvelopePanelGraph : public juce::Component, public SafeChangeBroadcaster, public HasHue, public juce::SettableTooltipClient
{
public:
    EnvelopePanelGraph();

    void setAttack (int v) { setStage (0, v); }
    void setDecay (int v) { setStage (1, v); }
    void setSustain (int v) { setStage (2, v); }
    void setRelease (int v) { setStage (3, v); }
    void updatePath();

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr int margin = 10;

    Envelope envelope;
    GraphPath shape;                  ///< unit-square path and handles (attack, decay, sustain, release)
    juce::Path drawnPath;             ///< the shape in pixels
    std::vector<GraphHandle> handles; ///< the handles in pixels
    int dragStart = 0;
    bool armed = false;
    bool dragging = false;
    bool restart = false; ///< the envelope restarts on a trigger; its start point is marked

private:
    void setStage (int stage, int v);
    int& stage (int index);
    void applyHeldValues();
    HeldEnvelopeValues held;
};

extern template class EnvelopePanelGraph<EnvData>;
extern template class EnvelopePanelGraph<EnvDataInfRelease>;
extern template class EnvelopePanelGraph<EnvDataInfDecayInfRelease>;
