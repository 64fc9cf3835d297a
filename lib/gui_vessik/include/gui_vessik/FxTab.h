#pragma once

#include "gui_machine/StaticPanel.h"

#include <array>
#include <memory>
#include <vector>

namespace Vessik
{
class VessikAudioProcessor;

/** The effects tab: seven titled sections, each holding one effect page. */
class FxTab : public juce::Component
{
public:
    enum class Page
    {
        chorus,
        delay,
        reverb,
        inputLeft,
        inputRight,
        lfos,
        modulators
    };
    /** One section: its title, its page, the hue the tab gives the page (-1: none) and the identifiers it
        binds, in the order of the page's setParameterIds. */
    struct Section
    {
        const char* title;
        Page page;
        int hue;
        std::vector<const juce::Identifier*> ids;
    };
    static const std::array<Section, 7>& sections();

    explicit FxTab (VessikAudioProcessor& processor);
    ~FxTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The sections in table order. */
    std::array<std::unique_ptr<Zandorix::StaticPanel>, 7> panels;
};
} // namespace Vessik
