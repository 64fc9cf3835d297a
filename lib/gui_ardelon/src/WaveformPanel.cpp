/*
 * Runs the scrolling waveform view: the constructor subscribes trace generators to the processor's
 * sample publisher, and the buttons choose what is drawn and how fast. A click writes the plug-in
 * state and is applied at once, while a state change from elsewhere arrives in sourceUpdated(),
 * which sets the buttons silently so that nothing echoes back. Buffer size notices are deferred to
 * handleAsyncUpdate(), which renews rates and speed. Code here that needs both mutexes locks the
 * display's before the generator's, and that order has to stay the same throughout to avoid
 * deadlock.
 */
#include "gui_ardelon/WaveformPanel.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Ardelon
{
namespace
{
constexpr int channelRadioGroup = 1;
constexpr int speedRadioGroup = 2;
constexpr int backgroundColourId = 0x2000100;

// The radio group works among children of the same parent, so each selector's buttons exclude one
// another once they are added to owner.
void styleSelectorButton (juce::Component& owner, WaveformPanel::SimpleButton& b, juce::Button::Listener& listener, int group)
{
    b.setColour (WaveformPanel::SimpleButton::fillColourId, juce::Colour (WaveformPanel::selectorColour));
    b.setColour (WaveformPanel::SimpleButton::textColourId, juce::Colour (WaveformPanel::buttonTextColour));
    b.setClickingTogglesState (true);
    b.setRadioGroupId (group);
    b.addListener (&listener);
    owner.addAndMakeVisible (b);
}

// Falls back to the first button when none is on. An out-of-range stored index such as 7 makes
// selectOnly() switch all three off, and the selection then reads as 0.
int firstOn (const juce::OwnedArray<WaveformPanel::SimpleButton>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return i;
    return 0;
}

// Sends no notification, so showing a stored value does not trigger buttonClicked() and write it
// back.
void selectOnly (juce::OwnedArray<WaveformPanel::SimpleButton>& buttons, int index)
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

void layOutThree (juce::OwnedArray<WaveformPanel::SimpleButton>& buttons, int width, int height)
{
    // The extra 4 lets the last slot have its trailing gap beyond the edge. At width 96 each slot
    // is 32 (31.68 rounded), giving buttons 28 wide at 0, 32 and 64.
    int x = 0, e = width + 4;
    for (auto* b : buttons)
    {
        const int f = std::min (e, (int) std::nearbyint ((double) width * 0.33));
        b->setBounds (x, 0, std::max (f - 4, 0), height);
        x += f;
        e -= f;
    }
}

// In a very small window the layout subtractions go below zero; sizes are stopped at zero here,
// positions are passed through.
juce::Rectangle<int> nonNegative (int x, int y, int w, int h) { return { x, y, std::max (w, 0), std::max (h, 0) }; }
} // namespace

//==============================================================================
WaveformPanel::SimpleButton::SimpleButton (const juce::String& name) : juce::Button (name) { setClickingTogglesState (true); }

void WaveformPanel::SimpleButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Only the fill fades when the button is off; the text keeps its full colour.
    g.setColour (findColour (fillColourId).withAlpha ((juce::uint8) (getToggleState() ? 0xff : 0x57)));
    g.fillRect (getLocalBounds());
    g.setColour (findColour (textColourId));
    g.setFont (juce::Font ("Grotesk Text 55", 11.0f, juce::Font::plain).withPointHeight (11.0f));
    g.drawText (getName(), getLocalBounds(), juce::Justification (36), true);
}

WaveformPanel::ChannelSelector::ChannelSelector (ArdelonAudioProcessor& p) : processor (p)
{
    processor.getPluginState().addChangeListener (this);
    for (const char* name : { "L+R", "L", "R" })
        styleSelectorButton (*this, *buttons.add (new SimpleButton (name)), *this, channelRadioGroup);
}

// Undoes the constructor's registration, as the plug-in state would otherwise keep notifying a
// destroyed selector.
WaveformPanel::ChannelSelector::~ChannelSelector() { processor.getPluginState().removeChangeListener (this); }

int WaveformPanel::ChannelSelector::getSelection() const { return firstOn (buttons); }
void WaveformPanel::ChannelSelector::select (int index) { selectOnly (buttons, index); }
void WaveformPanel::ChannelSelector::resized() { layOutThree (buttons, getWidth(), getHeight()); }
// The id can stay empty because the panel recognises a selector by its address and reads changedId
// only for the plug-in state.
void WaveformPanel::ChannelSelector::buttonClicked (juce::Button*) { sendChangeMessage ({}); }

WaveformPanel::SpeedSelector::SpeedSelector()
{
    for (const char* name : { "Fast", "Medium", "Slow" })
        styleSelectorButton (*this, *buttons.add (new SimpleButton (name)), *this, speedRadioGroup);
}

int WaveformPanel::SpeedSelector::getSelection() const { return firstOn (buttons); }
void WaveformPanel::SpeedSelector::select (int index) { selectOnly (buttons, index); }
void WaveformPanel::SpeedSelector::resized() { layOutThree (buttons, getWidth(), getHeight()); }
void WaveformPanel::SpeedSelector::buttonClicked (juce::Button*) { sendChangeMessage ({}); }

// Does no work itself but posts an update, so the rate changes run on the message thread whichever
// thread reports the new size. The lock is held across the call so that the panel cannot be
// detached halfway through.
void WaveformPanel::DelaySubscriber::bufferSizeChanged (int)
{
    const std::lock_guard<std::mutex> l (lock);
    if (panel != nullptr)
        panel->triggerAsyncUpdate();
}

// Waits for a running bufferSizeChanged() to finish. After it returns, later notices find a null
// panel and do nothing, even if the publisher still holds the subscriber.
void WaveformPanel::DelaySubscriber::detach()
{
    const std::lock_guard<std::mutex> l (lock);
    panel = nullptr;
}

//==============================================================================
WaveformPanel::WaveformPanel (ArdelonAudioProcessor& p) : processor (p), channelSelector (p)
{
    auto& state = processor.getPluginState();
    display = std::make_shared<ScrollingAudioDisplay> (readScale());
    delaySubscriber = std::make_shared<DelaySubscriber> (*this);

    inputLeft = std::make_shared<AudioPathGenerator> (0);
    outputLeft = std::make_shared<AudioPathGenerator> (0);
    followerLeft = std::make_shared<EnvFollowerPathGenerator> (1);
    display->addGenerator (inputLeft);
    display->addGenerator (outputLeft);
    display->addGenerator (followerLeft);
    // The right-hand generators are created for mono buses too, so the other methods can use them
    // without null checks. They join the display only when both input and output have more than
    // one channel.
    inputRight = std::make_shared<AudioPathGenerator> (0);
    outputRight = std::make_shared<AudioPathGenerator> (0);
    followerRight = std::make_shared<EnvFollowerPathGenerator> (1);
    const auto* in = processor.getBus (true, 0);
    const auto* out = processor.getBus (false, 0);
    if (in != nullptr && out != nullptr && in->getNumberOfChannels() > 1 && out->getNumberOfChannels() > 1)
    {
        display->addGenerator (inputRight);
        display->addGenerator (outputRight);
        display->addGenerator (followerRight);
    }
    envelope = std::make_shared<UnipolarPathGenerator> (1);
    lfo = std::make_shared<BipolarPathGenerator> (1);
    trigger = std::make_shared<UnipolarPathGenerator> (1);
    display->addGenerator (envelope);
    display->addGenerator (lfo);
    display->addGenerator (trigger);
    addAndMakeVisible (*display);

    // All modulation traces start hidden. The toggle loop below then shows those whose stored
    // setting is true. Their source rate is fixed here, whereas the audio traces get theirs in
    // handleAsyncUpdate().
    for (auto* g : { envelope.get(), lfo.get(), trigger.get(), followerLeft.get(), followerRight.get() })
    {
        g->visible.store (false);
        g->setSourceRate (modulationSourceRate);
    }

    channelSelector.addChangeListener (this);
    speedSelector.addChangeListener (this);
    channelSelector.select (state.getInt (WaveformPanelVisibleChannels, 0));
    // Sets only the button; the stored speed reaches the display in handleAsyncUpdate() or on a
    // later change.
    speedSelector.select (state.getInt (WaveformPanelSpeed, 1));
    addAndMakeVisible (channelSelector);
    addAndMakeVisible (speedSelector);

    const std::pair<SimpleButton*, std::pair<bool, juce::uint32>> toggles[] = {
        { &envelopeButton, { state.getBool (WaveformPanelEnvelopeVisible, true), envelopeColour } },
        { &followerButton, { state.getBool (WaveformPanelFollowerVisible, false), followerColour } },
        { &lfoButton, { state.getBool (WaveformPanelLfoVisible, false), lfoColour } },
        { &triggerButton, { state.getBool (WaveformPanelTriggerVisible, false), triggerColour } },
        { &freezeButton, { false, freezeColour } },
    };
    for (const auto& [button, setting] : toggles)
    {
        addAndMakeVisible (*button);
        button->setClickingTogglesState (true);
        button->addListener (this);
        button->setColour (SimpleButton::fillColourId, juce::Colour (setting.second));
        button->setColour (SimpleButton::textColourId, juce::Colour (buttonTextColour));
        // Notifies synchronously so that buttonClicked() makes the trace visible. A button that
        // stays off has no change to report, which is why the traces had to be hidden beforehand.
        button->setToggleState (setting.first, juce::sendNotificationSync);
    }

    auto& publisher = processor.getSamplePublisher();
    publisher.subscribe (0, 0, 0, inputLeft);
    publisher.subscribe (1, 0, 0, outputLeft);
    publisher.subscribe (0, 0, 1, inputRight);
    publisher.subscribe (1, 0, 1, outputRight);
    publisher.subscribe (2, 0, 0, envelope);
    publisher.subscribe (2, 0, 1, followerLeft);
    // Both followers subscribe to the same source, so the left and right lanes show the same
    // envelope follower.
    publisher.subscribe (2, 0, 1, followerRight);
    publisher.subscribe (2, 0, 3, lfo);
    publisher.subscribe (2, 0, 2, trigger);
    publisher.subscribe (0, -1, -1, delaySubscriber);
    publisher.flush();

    processor.getPreferences().addListener (this);
    // Registered after the toggles have written their settings, so this panel is not yet a
    // listener during those writes.
    state.addChangeListener (this);
    display->setVisible (!processor.getPreferences().getIsShowingWelcomeScreen());
}

WaveformPanel::~WaveformPanel()
{
    // Detaching has to come before cancelPendingUpdate(): in the other order a buffer size notice
    // could post a new update after the cancel and reach a destroyed panel.
    delaySubscriber->detach();
    cancelPendingUpdate();
    processor.getPluginState().removeChangeListener (this);
    processor.getPreferences().removeListener (this);
    display->detachContext();
}

// The stored scale is a percentage: 150 gives 1.5, and a missing value gives 1.0.
float WaveformPanel::readScale() const { return (float) processor.getPluginState().getInt (StateIds::UIScale, 100) / 100.0f; }

// An index other than 0 or 1 counts as the slowest speed. For 600 points at 48 kHz, 64 samples
// each span 0.8 seconds, 256 span 3.2 and 1024 span 12.8.
int WaveformPanel::samplesPerPointFor (int speedIndex) noexcept
{
    switch (speedIndex)
    {
        case 0: return 64;
        case 1: return 256;
        default: return 1024;
    }
}

void WaveformPanel::setSpeed (int index) { display->setSamplesPerPoint (samplesPerPointFor (index)); }

// Traces drawn as lines are opaque, filled ones about half transparent. rebuildBuffers() passes
// the colour on for drawing, but it also zeroes the ring, so recolouring restarts the trace's
// history.
void WaveformPanel::setTraceColour (WaveformPathGeneratorBase& g, juce::uint32 colour)
{
    const std::lock_guard<std::mutex> dl (display->getMutex());
    const std::lock_guard<std::mutex> gl (g.getMutex());
    g.traceColour = juce::Colour (colour).withAlpha ((juce::uint8) (g.lineMode ? 0xff : 0x80));
    g.rebuildBuffers();
}

void WaveformPanel::setHue (int newHue)
{
    zandorix::Panel::setHue (newHue);
    // The shades come from the house look and feel; under a different one the traces keep their
    // present colours.
    auto* house = LookAndFeelZandorix::from (*this);
    if (house == nullptr)
        return;
    const auto shades = house->getHueShades (newHue);
    display->setBackgroundColour (findColour (backgroundColourId));
    const std::pair<WaveformPathGeneratorBase*, juce::Colour> audio[] = {
        { inputLeft.get(), juce::Colour (inputTraceColour) },
        { inputRight.get(), juce::Colour (inputTraceColour) },
        { outputLeft.get(), shades.bright.withAlpha ((juce::uint8) 0x80) },
        { outputRight.get(), shades.bright.withAlpha ((juce::uint8) 0x80) },
    };
    // Input traces have a fixed colour and output traces follow the hue. The locks are taken
    // afresh for each generator, so drawing is not held up for the whole loop.
    for (const auto& [g, colour] : audio)
    {
        const std::lock_guard<std::mutex> dl (display->getMutex());
        const std::lock_guard<std::mutex> gl (g->getMutex());
        g->traceColour = colour;
        g->rebuildBuffers();
    }
    setTraceColour (*envelope, envelopeColour);
    setTraceColour (*followerLeft, followerColour);
    setTraceColour (*followerRight, followerColour);
    setTraceColour (*lfo, lfoColour);
    setTraceColour (*trigger, triggerColour);
}

// Changes lane, area and scale together under both locks, so a reader holding either one never
// sees a mixture. The generator's lock also keeps pullPoints() from writing to the ring while it
// is reallocated.
void WaveformPanel::layOutGenerator (WaveformPathGeneratorBase& g, int lane, juce::Rectangle<int> area, float scale)
{
    const std::lock_guard<std::mutex> dl (display->getMutex());
    const std::lock_guard<std::mutex> gl (g.getMutex());
    g.lane = lane;
    g.area = area;
    g.scale = scale;
    g.rebuildBuffers();
}

void WaveformPanel::resized()
{
    // The context stays detached until every generator has its new area and buffers;
    // attachContext() at the end restores it.
    display->detachContext();
    const int w = std::max (getWidth() - 4, 0), h = std::max (getHeight() - 4, 0);
    // Width of one button slot, worked out from a seventh of the inner width. For w = 704 it is
    // 98; below w = 14 it turns negative, which the clamps further down absorb.
    const int k = w / 7 - 2;

    const int t = std::min (h, 20);
    const int cs = std::min (w, 102);
    channelSelector.setBounds (nonNegative (6, 4, std::max (cs - 4, 0) - 2, std::max (t - 4, 0) + 2));

    // Right-aligned from the right end (w + 2), no further left than the selector's slot.
    int freeWidth = w - cs, right = w + 2;
    // Runs from right to left, so the LFO button ends up at the edge and gives up two more pixels
    // there. With w = 704 it starts at 610 and is 92 wide; the trigger button starts at 512 and is
    // 94 wide, leaving a gap of 4.
    for (auto* b : { &lfoButton, &triggerButton, &followerButton, &envelopeButton })
    {
        const int slot = std::max (std::min (k, freeWidth), 0);
        freeWidth -= slot;
        right -= slot;
        b->setBounds (nonNegative (right + 2, 4, slot - (b == &lfoButton ? 6 : 4), t - 2));
    }

    const int b2 = std::min (h - t, 20), y = h + 2 - b2;
    // The speed selector takes three slots on the left, and freeze takes one on the right, in line
    // with the LFO button: also x = 610 and width 92 for w = 704.
    const int ss = std::min (w, 3 * k);
    speedSelector.setBounds (nonNegative (6, y, std::max (ss - 4, 0) - 2, std::max (b2 - 4, 0) + 2));
    const int f = std::min (w - ss, k);
    freezeButton.setBounds (nonNegative (w - f + 4, y, std::max (f - 4, 0) - 2, b2 - 2));

    const juce::Rectangle<int> d (6, t + 6, std::max (w - 8, 0), std::max (std::max (h - t - b2 - 4, 0) - 4, 0));
    display->setBounds (d);

    const float scale = readScale();
    for (auto* g : { envelope.get(), trigger.get(), lfo.get() })
    {
        {
            // This scope must close before layOutGenerator() runs, because that locks the same two
            // mutexes and std::mutex cannot be locked twice by one thread.
            const std::lock_guard<std::mutex> dl (display->getMutex());
            const std::lock_guard<std::mutex> gl (g->getMutex());
            g->lineMode = true;
        }
        layOutGenerator (*g, 1, d, scale);
    }

    // Splits the display into halves with a two-pixel gap. With d at y = 26 and height 252, q is
    // 126: the upper half covers 26 to 150 and the lower half starts at 153, each 125 high.
    const int q = d.getHeight() / 2;
    const juce::Rectangle<int> upper (6, d.getY(), d.getWidth(), std::max (q - 1, 0));
    const juce::Rectangle<int> lower (6, d.getY() + q + 1, d.getWidth(), std::max (d.getHeight() - q - 1, 0));
    // Zero height but full width: a deselected channel keeps a ring of the right size and can go
    // on collecting points.
    const juce::Rectangle<int> hidden (6, d.getY(), d.getWidth(), 0);
    WaveformPathGeneratorBase* const left[] = { inputLeft.get(), outputLeft.get(), followerLeft.get() };
    WaveformPathGeneratorBase* const rightSet[] = { inputRight.get(), outputRight.get(), followerRight.get() };
    const int s = channelSelector.getSelection();
    // With both channels selected, left uses lane 2 in the upper half and right lane 3 in the
    // lower. A single selected channel gets lane 1 and the full area, and the other gets lane 0
    // and the hidden one.
    for (auto* g : left)
        layOutGenerator (*g, s == 0 ? 2 : (s == 1 ? 1 : 0), s == 0 ? upper : (s == 1 ? d : hidden), scale);
    for (auto* g : rightSet)
        layOutGenerator (*g, s == 0 ? 3 : (s == 2 ? 1 : 0), s == 0 ? lower : (s == 2 ? d : hidden), scale);

    display->attachContext();
}

// The flags are atomic, so no mutex is taken here. An unknown key changes nothing.
void WaveformPanel::setVisibleFor (const juce::Identifier& key, bool visible)
{
    if (key == WaveformPanelEnvelopeVisible)
        envelope->visible.store (visible);
    else if (key == WaveformPanelFollowerVisible)
    {
        followerLeft->visible.store (visible);
        followerRight->visible.store (visible);
    }
    else if (key == WaveformPanelLfoVisible)
        lfo->visible.store (visible);
    else if (key == WaveformPanelTriggerVisible)
        trigger->visible.store (visible);
}

// Tells its three sources apart by address. Selector changes are stored and applied; state changes
// are shown on the controls and applied. The write to the state may call back into this method,
// but it ends there because select() is silent.
void WaveformPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto& state = processor.getPluginState();
    if (&source == &channelSelector)
    {
        state.setInt (WaveformPanelVisibleChannels, channelSelector.getSelection());
        // The channel choice affects lanes and areas, which only resized() assigns.
        resized();
        return;
    }
    if (&source == &speedSelector)
    {
        const int i = speedSelector.getSelection();
        state.setInt (WaveformPanelSpeed, i);
        setSpeed (i);
        return;
    }
    if (&source != &state)
        return;

    const auto id = source.changedId;
    if (id == WaveformPanelVisibleChannels)
    {
        channelSelector.select (state.getInt (id, 0));
        resized();
    }
    else if (id == WaveformPanelSpeed)
    {
        const int i = state.getInt (id, 1);
        speedSelector.select (i);
        setSpeed (i);
    }
    else if (id == WaveformPanelEnvelopeVisible || id == WaveformPanelFollowerVisible || id == WaveformPanelLfoVisible ||
             id == WaveformPanelTriggerVisible)
    {
        // The fallback repeats the constructor's defaults: envelope visible, the other three
        // hidden.
        const bool v = state.getBool (id, id == WaveformPanelEnvelopeVisible);
        auto& button = id == WaveformPanelEnvelopeVisible   ? envelopeButton
                       : id == WaveformPanelFollowerVisible ? followerButton
                       : id == WaveformPanelLfoVisible      ? lfoButton
                                                            : triggerButton;
        // A notification here would run buttonClicked() and write the value straight back to the
        // state.
        button.setToggleState (v, juce::dontSendNotification);
        setVisibleFor (id, v);
    }
    else if (id == StateIds::UIScale)
    {
        display->scale.store (readScale());
        display->detachContext();
        display->attachContext();
        // The ring length depends on the scale, so the areas are laid out again: a display 696
        // wide needs 1044 points at 150 percent.
        resized();
    }
}

void WaveformPanel::buttonClicked (juce::Button* button)
{
    auto& state = processor.getPluginState();
    // The button has already toggled when the listener is called, so this is the new value.
    const bool v = button->getToggleState();
    const std::pair<juce::Button*, const juce::Identifier*> keys[] = {
        { &envelopeButton, &WaveformPanelEnvelopeVisible },
        { &followerButton, &WaveformPanelFollowerVisible },
        { &lfoButton, &WaveformPanelLfoVisible },
        { &triggerButton, &WaveformPanelTriggerVisible },
    };
    for (const auto& [b, key] : keys)
        if (b == button)
        {
            state.setBool (*key, v);
            setVisibleFor (*key, v);
            return;
        }
    // Freeze goes to the display alone and is not stored.
    if (button == &freezeButton)
        display->setFrozen (v);
}

void WaveformPanel::handleAsyncUpdate()
{
    const double sampleRate = processor.getSampleRate();
    // Converting NaN or an out-of-range double to int is undefined, so the rate is checked and
    // clamped first. A rate of 0 becomes lowestAudioRate.
    const int rate =
        std::isfinite (sampleRate) ? (int) std::clamp (sampleRate, (double) lowestAudioRate, (double) INT_MAX) : lowestAudioRate;
    for (auto* g : { inputLeft.get(), outputLeft.get(), inputRight.get(), outputRight.get() })
        g->setSourceRate (rate);
    // Must follow the new rates, because a generator works out its chunk size from the source rate
    // it holds when the speed is set.
    setSpeed (processor.getPluginState().getInt (WaveformPanelSpeed, 1));
    processor.getSamplePublisher().flush();
}

void WaveformPanel::onPreferencesChanged()
{
    display->setVisible (!processor.getPreferences().getIsShowingWelcomeScreen());
    repaint();
}
} // namespace Ardelon
