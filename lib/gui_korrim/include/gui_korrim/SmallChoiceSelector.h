#pragma once

#include "gui_machine/ActionButton.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korrim
{
/** A few mutually exclusive choices inside a voice panel (modulation type, ride type, polarity): its
    buttons sit in one radio group and never switch themselves; a click lights the clicked one, keeps its
    index and sends a change message with the empty identifier. The owner reads getSelectedIndex() and
    writes index << 8; the instrument's value comes back through setSelectedIndex(). */
class SmallChoiceSelector : public juce::Component,
                            public juce::Button::Listener,
                            public SafeChangeBroadcaster,
                            public HasHue,
                            public juce::SettableTooltipClient
{
public:
    static constexpr int radioGroup = 1;

    /** Takes the buttons in index order; the first is on. */
    explicit SmallChoiceSelector (std::vector<std::unique_ptr<ActionButton>> choiceButtons);
    ~SmallChoiceSelector() override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** Lights the button of the index clamped to the buttons, without notification, and repaints. */
    void setSelectedIndex (int index);

    int getNumButtons() const noexcept { return static_cast<int> (buttons.size()); }
    ActionButton& getButton (int index) { return *buttons[static_cast<size_t> (index)]; }

    void buttonClicked (juce::Button*) override;
    /** Passes the hue on to the buttons. */
    void setHue (int newHue) override;
    /** Keeps the text and gives it to every button. */
    void setTooltip (const juce::String& text) override;

protected:
    std::vector<std::unique_ptr<ActionButton>> buttons;
    int selectedIndex = 0;
};
} // namespace Korrim
