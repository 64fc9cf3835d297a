/*
 * Builds a message box: a title, a read-only message and a right-aligned row of buttons, plus the
 * window that hosts it. A button's index in the array decides its place in the row, the Response
 * passed to the callback and the modal result. A click runs the callback, hides the parent and
 * ends the modal state, in that order. Closing the window by its title bar ends the modal state
 * with -1 and runs no callback.
 */
#include "control_panel/YesNoCancelDialog.h"

#include "gui_machine/ActionButton.h"
#include "gui_machine/HouseFonts.h"

namespace
{
juce::Font houseFont (const char* face, float height) { return juce::Font (getHouseTypeface (face)).withHeight (height); }
} // namespace

YesNoCancelDialogComponent::YesNoCancelDialogComponent (int set, const juce::String& title, const juce::String& message,
                                                        std::function<void (Response)> response)
    : buttonSet (set), onResponse (std::move (response))
{
    titleLabel.setName ("title");
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (houseFont ("Grotesk Text 55", 19.0f));
    titleLabel.setColour (juce::Label::textColourId, findColour (0x20933a2, true));
    titleLabel.setJustificationType (juce::Justification::topLeft);
    titleLabel.setMinimumHorizontalScale (1.0f);
    titleLabel.setBorderSize (juce::BorderSize<int> (1));
    titleLabel.setEditable (false);
    addAndMakeVisible (titleLabel);

    auto addButton = [this] (const char* name, const char* text)
    {
        auto* button = buttons.add (new ActionButton (text));
        button->setName (name);
        button->addListener (this);
        addAndMakeVisible (button);
    };
    // The order of these calls fixes the indices: YES 0, NO 1, CANCEL 2. For other sets the lone
    // OK button has index 0 too, so it answers just as YES does.
    if (buttonSet == 1)
    {
        addButton ("buttonYes", "YES");
        addButton ("buttonNo", "NO");
        addButton ("buttonCancel", "CANCEL");
    }
    else
        addButton ("buttonYes", "OK");

    messageEditor.setReadOnly (true);
    messageEditor.setMultiLine (true, true);
    messageEditor.setFont (houseFont ("Grotesk Text 55", 15.0f));
    messageEditor.setColour (juce::TextEditor::textColourId, findColour (0x20933a1, true));
    messageEditor.setText (message, false);
    addAndMakeVisible (messageEditor);
    // Comes last because setSize calls resized at once, which places the children made above.
    setSize (500, 260);
}

YesNoCancelDialogComponent::~YesNoCancelDialogComponent()
{
    for (auto* b : buttons)
        b->removeListener (this);
}

void YesNoCancelDialogComponent::paint (juce::Graphics& g) { g.fillAll (findColour (0x20933a0, true)); }

void YesNoCancelDialogComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Works leftwards from the last button: at a width of 500, CANCEL lands at x 412, NO at 324
    // and YES at 236.
    int x = w - 88;
    for (int i = buttons.size(); --i >= 0;)
    {
        buttons[i]->setBounds (x, h - 38, 80, 30);
        x -= 88;
    }
    titleLabel.setBounds (16, 8, w - 24, 30);
    messageEditor.setBounds (16, 46, w - 24, h - 92);
}

void YesNoCancelDialogComponent::buttonClicked (juce::Button* button)
{
    const int index = buttons.indexOf (static_cast<juce::TextButton*> (button));
    // This object is still used after the callback returns, so the callback must not delete the
    // dialog.
    if (index >= 0 && onResponse)
        onResponse (Response (index));
    if (auto* parent = getParentComponent())
        parent->setVisible (false);
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (index);
}

void YesNoCancelDialogComponent::visibilityChanged()
{
    if (isShowing() && !buttons.isEmpty())
        buttons[0]->grabKeyboardFocus();
}

YesNoCancelDialogWindow::YesNoCancelDialogWindow (const juce::String& title, const juce::String& message,
                                                  std::function<void (YesNoCancelDialogComponent::Response)> onResponse)
    : juce::DialogWindow (title, juce::Colour (0xff242424), true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setSize (450, 250);
    setUsingNativeTitleBar (true);
    setDropShadowEnabled (true);
    setResizable (false, false);
    setResizeLimits (100, 100, 8192, 8192);
    // The final true fits the window to its content, so the component's 500 by 260 replaces the
    // size set above. The window owns the component and deletes it. Set 0 gives the lone OK
    // button.
    setContentOwned (new YesNoCancelDialogComponent (0, title, message, std::move (onResponse)), true);
}

void YesNoCancelDialogWindow::closeButtonPressed()
{
    setVisible (false);
    exitModalState (-1);
}
