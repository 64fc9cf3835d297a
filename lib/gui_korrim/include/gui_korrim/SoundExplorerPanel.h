#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/ActionButton.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_korrim/SoundTables.h"
#include "gui_shared/HideFilterButton.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/ValueSelectors.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Korrim
{
class KorrimAudioProcessor;
}

/** The voice filter row: twelve radio buttons "BD 1" .. "CB 12"; clicking the lit one clears the
    filter. Announces every click; the owner reads selectedVoice. */
class VoiceButtons : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    VoiceButtons();
    ~VoiceButtons() override;

    ColorfulActionButton& getButton (int index) { return *buttons[(size_t) index]; }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;

    /** 0..11, -1 for none. */
    int selectedVoice = -1;

private:
    std::array<std::unique_ptr<ColorfulActionButton>, 12> buttons;
};

/** The storage library table with its bank, tag and voice filters, which can be folded into a
    one-line summary of the picked tags. */
class SoundExplorerPanel : public zandorix::Panel, public SafeChangeListener, public juce::Button::Listener
{
public:
    /** The toggle that folds the filters away; on = hidden. */
    using HideFilterButton = ::HideFilterButton;

    explicit SoundExplorerPanel (Korrim::KorrimAudioProcessor&);
    ~SoundExplorerPanel() override;

    bool filtersHidden() const { return hideFiltersButton.getToggleState(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;

    Korrim::SoundExplorerTable table;
    TagButtons tagButtons;
    BankButtons bankButtons;
    VoiceButtons voiceButtons;
    HideFilterButton hideFiltersButton;
    ActionButton clearFiltersButton { "Clear filters", {} };
    SmallLabel activeFiltersLabel { "Active Filters" };
    SmallLabel filterTextLabel { "" };
};
