#pragma once

#include "gui_machine/ActionButton.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SynthAudioProcessor;

/** The Zazoz Uzaver pop-up: whether a session exists and is active in the instrument, and the
    user's actions on it. */
class TotalRecallComponent : public zandorix::Panel, public juce::Button::Listener, public SafeChangeListener
{
public:
    static constexpr int closeResult = 1234;

    TotalRecallComponent (SynthAudioProcessor& processor, std::unique_ptr<juce::Button> closeButton);
    ~TotalRecallComponent() override;

    void updateStatusText (const juce::Identifier& id);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    /** The re-activate job's body: recalls the session only while the processor exists and its state
        still holds a session. */
    static void recallIfStillWanted (const juce::WeakReference<SynthAudioProcessor>& processor, uint32_t sessionId);

    juce::Button& getCloseButton() noexcept { return *closeButton; }

private:
    void managerUpdated();

    juce::WeakReference<SynthAudioProcessor> processor;

public:
    PanelHeadingLabel heading { "MACHINE STATE ZAZOZ UZAVER" };
    SmallLabel description { "The machine state can optionally be stored and managed by the plugin." };
    ActionButton mainButton { "SYNC NOW", "Activate Zazoz Uzaver synchronization between your Zandorix Machine and DAW." };
    ActionButton disableButton { "DISABLE", "Disable Zazoz Uzaver." };
    LabeledOnOffButton autoSync { "Sync automatically on save" };
    SmallLabel statusLine { "Zazoz uzaver session has not yet become active in device." };
    ActionButton reactivateButton { "RE-ACTIVATE", "Re-Activate Zazoz Uzaver, the machine will show you options of where to load "
                                                   "your Zazoz Uzaver data from." };
    Led lamp;

private:
    std::unique_ptr<juce::Button> closeButton;
};

/** The header button that opens the Zazoz Uzaver page over itself. */
class TotalRecallButton : public ActionButton
{
public:
    explicit TotalRecallButton (SynthAudioProcessor& processor);

    void clicked() override;

    /** The overlay's screen bounds for a button at screen position (x, y) under a parent scale s. */
    static juce::Rectangle<int> overlayBounds (juce::Point<int> buttonTopLeft, float scale);

private:
    SynthAudioProcessor& processor;
};
