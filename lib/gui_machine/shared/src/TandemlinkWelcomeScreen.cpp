/*
 * Covers its parent with a dimmed page of setup advice, a toggle for not showing it again and a
 * Continue button. shouldShow decides whether the page is wanted, and the constructor then marks
 * it as showing in the preferences until Continue clears that mark. The toggle holds the opposite
 * of the stored "show" preference.
 */
#include "gui_shared/TandemlinkWelcomeScreen.h"

#include "plugin_base/CommonAudioProcessor.h"

namespace
{
juce::Font face (const char* name, float height) { return juce::Font (name, height, juce::Font::plain); }
} // namespace

TandemlinkWelcomeScreen::TandemlinkWelcomeScreen (CommonAudioProcessor& p)
    : title ("Important information about Tandemlink 2.0"),
      welcomeLine ("Welcome. We recommend the following as the only use case currently supporting Tandemlink running in a DAW:"),
      deviceLine ("The Zandorix device should be sequenced or synced from within the DAW, and audio from the device must come via "
                  "the plugin."),
      bullets (juce::String::fromUTF8 ("\xe2\x80\xa2 \n\n\xe2\x80\xa2 \n\n\xe2\x80\xa2 \n\n\n\xe2\x80\xa2 \n\n")),
      body ("Make sure that the Zandorix device is turned off when you connect the USB cable.\n\nUse only one plugin instance per "
            "physical device.\n\nThe device should be sequenced or synced from within the DAW via the plugin's track. Do not "
            "sequence or sync the device directly with external MIDI.\n\nUse the audio out from the plugin. When using the plugin, "
            "do not take audio directly from your audio interface to your DAW."),
      processor (p)
{
    title.setFont (face ("Grotesk Text 75", 34.0f));
    deviceLine.setFont (face ("Grotesk Text 75", 21.0f));
    for (auto* l : { &welcomeLine, &bullets, &body })
        l->setFont (face ("Grotesk Text 55", 21.0f));
    for (auto* l : { &title, &welcomeLine, &deviceLine, &bullets, &body })
    {
        l->setJustificationType (juce::Justification::topLeft);
        addAndMakeVisible (*l);
    }
    addAndMakeVisible (readToggle);
    addAndMakeVisible (continueButton);
    readToggle.addListener (this);
    continueButton.addListener (this);

    const bool show = processor.getPreferences().getShowWelcomeScreen();
    // Set without notification, so filling in the toggle does not run buttonClicked and write the
    // preference back.
    readToggle.setToggleState (!show, juce::dontSendNotification);
    processor.getPreferences().setIsShowingWelcomeScreen (show);
}

TandemlinkWelcomeScreen::~TandemlinkWelcomeScreen()
{
    readToggle.removeListener (this);
    continueButton.removeListener (this);
}

// Also clears the "is showing" mark when the page is not wanted, so a mark left from before does
// not linger. Standalone use never shows the page.
bool TandemlinkWelcomeScreen::shouldShow (CommonAudioProcessor& p)
{
    const bool show = !p.isStandaloneWrapper() && p.getPreferences().getShowWelcomeScreen();
    if (!show)
        p.getPreferences().setIsShowingWelcomeScreen (false);
    return show;
}

// The colour has an alpha of 204 out of 255, so the parent stays visible at about 20 percent.
void TandemlinkWelcomeScreen::paint (juce::Graphics& g)
{
    if (isVisible())
        g.fillAll (juce::Colour (0xcc000000));
}

// Does nothing while hidden, so the page has to be visible when it gets its size or its children
// stay unplaced. The block is centred, and offsets inside it assume a width of 900: the bullets
// and body take 26 + 874, and the bottom row starts at 250 and is 256 + 144 = 400 wide, which
// leaves 250 on each side.
void TandemlinkWelcomeScreen::resized()
{
    if (!isVisible())
        return;
    const int x0 = (getWidth() - blockWidth) / 2;
    const int y0 = (getHeight() - blockHeight) / 2;
    title.setBounds (x0, y0, 900, 64);
    welcomeLine.setBounds (x0, y0 + 64, 900, 44);
    deviceLine.setBounds (x0, y0 + 108, 900, 64);
    bullets.setBounds (x0, y0 + 172, 26, 220);
    body.setBounds (x0 + 26, y0 + 172, 874, 220);
    readToggle.setBounds (x0 + 250, y0 + 396, 256, 44);
    continueButton.setBounds (x0 + 506, y0 + 396, 144, 44);
}

// Continue takes the page out of its parent without deleting it, so the owner still has to free
// it. The toggle is saved at once, whether or not Continue follows.
void TandemlinkWelcomeScreen::buttonClicked (juce::Button* b)
{
    if (b == &continueButton)
    {
        processor.getPreferences().setIsShowingWelcomeScreen (false);
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
    }
    else if (b == &readToggle)
    {
        processor.getPreferences().setShowWelcomeScreen (!readToggle.getToggleState());
    }
}

// Hovering swaps the text and background colours. The pressed state is applied last and changes
// just the text, so it wins over the hover colour while the hover background stays.
void TandemlinkWelcomeScreen::ContinueButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds();
    g.setColour (juce::Colour (0xff1f1f1f));
    g.fillRect (bounds);
    auto text = juce::Colour (0xfff0f0f0);
    if (highlighted)
    {
        g.setColour (juce::Colour (0xfff0f0f0));
        g.fillRect (bounds);
        text = juce::Colour (0xff1f1f1f);
    }
    if (down)
        text = juce::Colour (0xff646464);
    g.setColour (text);
    g.setFont (face ("Grotesk Text 75", 21.0f));
    g.drawText ("Continue", bounds, juce::Justification::centred, true);
}
