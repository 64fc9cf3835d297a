/*
 * Hosts a plugin processor in a desktop window with an options button in its title bar. The window
 * builds the plugin holder, then a content component that takes the editor from the holder's
 * processor and stacks up to two notification bars above it. The bars follow two juce::Value
 * objects shared with the holder. The button and the keyboard command both end in the holder's
 * audio settings dialog. Teardown removes the content before the holder, because the content still
 * calls into the processor while it is being destroyed.
 */
#include "gui_standalone/zandorix_StandaloneFilterWindow.h"

namespace zandorix
{
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settingsToUse,
                                                StandaloneOptions* options)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      settings (settingsToUse)
{
    onQuit = [] { juce::JUCEApplicationBase::quit(); };
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.setColour (juce::TextButton::buttonColourId, backgroundColour);
    optionsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff1e1e1e));

    // The holder comes first, since MainContentComponent's constructor fetches it from the window
    // and uses it at once.
    pluginHolder = std::make_unique<StandalonePluginHolder> (settings, options);
    // Passing true makes the window fit itself to the content, so getWidth() and getHeight() below
    // already reflect the editor and bars.
    setContentOwned (new MainContentComponent (*this), true);

    const int x = settings != nullptr ? settings->getIntValue ("windowX", -100) : -100;
    const int y = settings != nullptr ? settings->getIntValue ("windowY", -100) : -100;
    // -100 stands for no stored position; if either axis has it, the window is centred.
    if (x == -100 || y == -100)
        centreWithSize (getWidth(), getHeight());
    else
        setBoundsConstrained ({ x, y, getWidth(), getHeight() });

    // Lets the keypress registered in getCommandInfo() reach perform().
    addKeyListener (commandManager.getKeyMappings());
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    if (settings != nullptr)
    {
        // Only the position is kept; the size follows from the editor at the next start.
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }
    removeKeyListener (commandManager.getKeyMappings());
    if (pluginHolder != nullptr)
        pluginHolder->stopPlaying();
    // The content's destructor reports the editor's deletion to the processor, so it must run
    // while the holder still exists.
    clearContentComponent();
    pluginHolder.reset();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    if (pluginHolder != nullptr)
        pluginHolder->savePluginState();
    if (onQuit)
        onQuit();
}

void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();
    // With a title bar of 26 pixels the button is 18 high and spans 6 to 24.
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneFilterWindow::buttonClicked (juce::Button*)
{
    if (pluginHolder != nullptr)
        pluginHolder->showAudioSettingsDialog();
}

void StandaloneFilterWindow::getAllCommands (juce::Array<juce::CommandID>& commands) { commands.add (showSettingsCommand); }

void StandaloneFilterWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id != showSettingsCommand)
        return;
    info.setInfo ("Settings", "Show the audio settings", "Audio Options", 0);
    info.addDefaultKeypress (',', juce::ModifierKeys::commandModifier);
}

bool StandaloneFilterWindow::perform (const InvocationInfo& info)
{
    // Returning false lets the command manager offer the command to another target.
    if (info.commandID != showSettingsCommand)
        return false;
    if (pluginHolder != nullptr)
        pluginHolder->showAudioSettingsDialog();
    return true;
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (const juce::String& text)
{
    notification.setText (text, juce::dontSendNotification);
    notification.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    setOpaque (true);
    addAndMakeVisible (notification);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
{
    auto r = getLocalBounds();
    g.setColour (juce::Colour (0xffb8860b));
    // Taking the bottom pixel row off r first means the two fills together cover the whole area,
    // as setOpaque (true) demands.
    g.fillRect (r.removeFromBottom (1));
    g.setColour (juce::Colour (0xfffafad2));
    g.fillRect (r);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
{
    notification.setBounds (5, 5, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 10));
}

//==============================================================================
StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& filterWindow) : owner (filterWindow)
{
    auto* holder = owner.getPluginHolder();
    // The editor stays null when the processor provides none; the content then consists of the
    // bars alone.
    if (holder->processor != nullptr)
        editor.reset (holder->processor->createEditorIfNeeded());
    // Both values now share the holder's sources, so a change made there arrives in
    // valueChanged().
    muteValue.referTo (holder->getMuteInputValue());
    noOutputValue.referTo (holder->getNoOutputDeviceValue());

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        setSize (editor->getWidth(), editor->getHeight());
        addAndMakeVisible (*editor);
    }
    addChildComponent (muteNotification);
    addChildComponent (noOutputNotification);

    // Without a possible feedback loop the mute value is not listened to, so its bar keeps its
    // initial state.
    if (holder->getProcessorHasPotentialFeedbackLoop())
    {
        muteValue.addListener (this);
        showMuteNotification = (bool) muteValue.getValue();
    }
    noOutputValue.addListener (this);
    showNoOutputNotification = (bool) noOutputValue.getValue();
    applyMute (showMuteNotification);
    applyNoOutput (showNoOutputNotification);
}

StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    if (editor != nullptr)
    {
        // Stop listening before the deletion, and let the processor drop its pointer to the editor
        // while that pointer is still valid.
        editor->removeComponentListener (this);
        if (auto* holder = owner.getPluginHolder(); holder != nullptr && holder->processor != nullptr)
            holder->processor->editorBeingDeleted (editor.get());
        editor.reset();
    }
}

void StandaloneFilterWindow::MainContentComponent::updateSize()
{
    const int bars = (showMuteNotification ? 1 : 0) + (showNoOutputNotification ? 1 : 0);
    const int w = editor != nullptr ? editor->getWidth() : 0;
    const int h = editor != nullptr ? editor->getHeight() : 0;
    // A 600 x 400 editor with both bars gives a height of 400 plus twice notificationHeight.
    setSize (w, h + notificationHeight * bars);
}

void StandaloneFilterWindow::MainContentComponent::applyMute (bool show)
{
    showMuteNotification = show;
    muteNotification.setVisible (show);
    updateSize();
    // setSize() triggers a layout only when the size really changes, so lay out explicitly as
    // well.
    resized();
}

void StandaloneFilterWindow::MainContentComponent::applyNoOutput (bool show)
{
    showNoOutputNotification = show;
    noOutputNotification.setVisible (show);
    updateSize();
    resized();
}

void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
{
    // Compare sources, not addresses: JUCE passes listeners a copy of the Value.
    if (value.refersToSameSourceAs (muteValue))
        applyMute ((bool) value.getValue());
    else if (value.refersToSameSourceAs (noOutputValue))
        applyNoOutput ((bool) value.getValue());
}

void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // resized() also sets the editor's bounds and so leads back here; the computed size is then
    // unchanged and the cycle ends.
    if (wasResized && editor != nullptr)
        updateSize();
}

void StandaloneFilterWindow::MainContentComponent::resized()
{
    // Bars are cut from the top, mute first, and the editor gets the rest.
    auto r = getLocalBounds();
    if (showMuteNotification)
        muteNotification.setBounds (r.removeFromTop (juce::jmin (r.getHeight(), notificationHeight)));
    if (showNoOutputNotification)
        noOutputNotification.setBounds (r.removeFromTop (juce::jmin (r.getHeight(), notificationHeight)));
    if (editor != nullptr)
        editor->setBounds (r);
}
} // namespace zandorix
