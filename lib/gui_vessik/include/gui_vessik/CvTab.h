#pragma once

#include "gui_machine/Panel.h"
#include "gui_machine/StaticPanel.h"

#include <array>

namespace Vessik
{
class VessikAudioProcessor;
class CVPanel;
class FilterEnvelopePanel;
class LFOPanel;
class ModulationTabContent;

/** The CV tab: the four output pages in a two-by-two grid and a column with the CV track's envelopes,
    LFOs and controller modulators, all on the kit's CV object. */
class CvTab : public juce::Component
{
public:
    /** The CV track's two envelopes ("FILTER", "USER") and two LFOs. */
    class CvEnvelopesAndLfo : public zandorix::Panel
    {
    public:
        explicit CvEnvelopesAndLfo (VessikAudioProcessor& processor);
        void paint (juce::Graphics&) override;
        void resized() override;

        Zandorix::StaticTabSet envelopes, lfos;
        std::array<FilterEnvelopePanel*, 2> envelopePanels {};
        std::array<LFOPanel*, 2> lfoPanels {};
    };

    /** Velocity, aftertouch and the mod wheel / pitch bend / breath set. */
    class CvModulators : public zandorix::Panel
    {
    public:
        explicit CvModulators (VessikAudioProcessor& processor);
        void paint (juce::Graphics&) override;
        void resized() override;

        Zandorix::StaticPanel velocity, aftertouch;
        Zandorix::StaticTabSet controllers;
        /** Velocity, aftertouch, mod wheel, pitch bend, breath. */
        std::array<ModulationTabContent*, 5> contents {};
    };

    explicit CvTab (VessikAudioProcessor& processor);
    ~CvTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::array<Zandorix::StaticTabSet, 4> outputs;
    Zandorix::StaticTabSet modulators;
    std::array<CVPanel*, 4> outputPanels {};
    CvEnvelopesAndLfo* envelopesAndLfo = nullptr;
    CvModulators* controllerModulators = nullptr;
};
} // namespace Vessik
