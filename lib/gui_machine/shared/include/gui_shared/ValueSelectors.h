#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/RadioButtonSelector.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** Passive rows of choice buttons: they keep a selection and announce a user's pick with a change
    message carrying the empty identifier; the owner reads the selection and writes its parameter. */

class TriggerModeSelector : public RadioButtonSelector
{
public:
    TriggerModeSelector();
    void setHue (int newHue) override;
};

namespace zandorix
{
class SelectFilterType : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    /** One button per listed filter type (0..6), in list order. */
    explicit SelectFilterType (const std::vector<int>& filterTypes);
    ~SelectFilterType() override;

    void setFilterType (int type, bool notify);
    int getFilterType() const noexcept { return selectedType; }
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    ColourfulFontButton& getButton (int index) { return *buttons[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;

    int margin = 0;

private:
    std::vector<int> types;
    std::vector<std::unique_ptr<ColourfulFontButton>> buttons;
    int selectedType = 0;
};
} // namespace zandorix

class SelectLFOWaveform : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    SelectLFOWaveform();
    ~SelectLFOWaveform() override;

    void setWaveform (int index, bool notify);
    int getWaveform() const noexcept { return selectedIndex; }
    ColourfulFontButton& getButton (int index) { return *buttons[(size_t) index]; }

    /** A live modulation range {low, high}, offsets from the selected waveform in fractions of the
        row, as the choice rows take it; the buttons it covers are marked. Repaints only on a change. */
    void setModulationRange (std::pair<float, float> range);
    std::pair<float, float> getModulationRange() const noexcept { return modulationRange; }
    bool isCoveredByModulation (int index) const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;

private:
    std::vector<std::unique_ptr<ColourfulFontButton>> buttons;
    int selectedIndex = 0;
    std::pair<float, float> modulationRange { 0.0f, 0.0f };
};

/** Push buttons whose lit state only the selector sets; base of the sidechain filter and ratio rows. */
class PushButtonRow : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    ~PushButtonRow() override;

    /** Lights only the button of selectedIndex, without notification. */
    void updateButtonStates();
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    ColorfulActionButton& getButton (int index) { return *buttons[(size_t) index]; }

    void buttonClicked (juce::Button*) override;

    int selectedIndex = 0;

protected:
    void clearButtons();
    std::vector<std::unique_ptr<ColorfulActionButton>> buttons;
};

class SidechainEQSelector : public PushButtonRow
{
public:
    SidechainEQSelector();
    void resized() override;
    void setHue (int newHue) override;
};

class CompressionRatioSelector : public PushButtonRow
{
public:
    CompressionRatioSelector() = default;

    /** Replaces the four buttons; pointers to the old ones become invalid. */
    void createButtons();

    void resized() override;
    void setHue (int newHue) override;
    void lookAndFeelChanged() override;
};

class BankButtons : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    /** Buttons "A" onwards, one per bank (16 at most). */
    explicit BankButtons (int numBanks = 16);
    ~BankButtons() override;

    ColorfulActionButton& getButton (int index) { return *buttons[(size_t) index]; }
    int getNumButtons() const noexcept { return (int) buttons.size(); }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;

    /** 0 to the last bank, or -1 when the last clicked button ended off. */
    int selectedBank = -1;

private:
    std::vector<std::unique_ptr<ColorfulActionButton>> buttons;
};

/** Base of the two bass drum waveform rows: the owner sets the buttons' states. */
class GlyphButtonRow : public juce::Component,
                       public juce::Button::Listener,
                       public SafeChangeBroadcaster,
                       public HasHue,
                       public juce::SettableTooltipClient
{
public:
    ~GlyphButtonRow() override;

    /** The first button that is on, -1 when none. */
    int getSelectedIndex() const;
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    ColourfulFontButton& getButton (int index) { return *buttons[(size_t) index]; }

    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;
    void setTooltip (const juce::String& text) override;

protected:
    ColourfulFontButton& addGlyph (const juce::String& glyph);
    std::vector<std::unique_ptr<ColourfulFontButton>> buttons;
};

class BassDrumSharpWaveformSelector : public GlyphButtonRow
{
public:
    BassDrumSharpWaveformSelector();
    void resized() override;
};

class BassDrumWaveformSelector : public GlyphButtonRow
{
public:
    BassDrumWaveformSelector();
    void resized() override;

    SmallLabel title;
};
