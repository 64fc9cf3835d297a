/*
 * Builds the audio and MIDI settings page from the state of a juce::AudioDeviceManager. The outer
 * component picks the device type and hosts one settings panel for it, replacing the panel when
 * the type changes, with a MIDI input list below. User choices are written to the manager, and the
 * controls are then refreshed from what the manager reports, through change messages and a
 * one-second timer. Refreshes set combo boxes without notification, so that showing a value
 * doesn't apply it again. Both resized() methods work out their own height from their contents.
 */
#include "gui_standalone/ZandorixAudioDeviceSelectorComponent.h"

#include "zandorix/ZandorixLogger.h"

namespace
{
constexpr int labelRow = 24;

// The parent only displays the label; the returned pointer owns it, and resetting that pointer
// also takes the label off the parent.
std::unique_ptr<SmallLabel> makeLabel (juce::Component& parent, const juce::String& text)
{
    auto label = std::make_unique<SmallLabel> (text);
    label->setJustificationType (juce::Justification::centredLeft);
    parent.addAndMakeVisible (*label);
    return label;
}

void drawTick (juce::Graphics& g, juce::Component& c, int width, int height, bool enabled)
{
    // The box is 55% of the row height and centred half a row height from the left. In a 22 pixel
    // row it is 12.1 wide and starts at 4.95, inside the zone of two row heights where the click
    // handlers toggle.
    const auto x = (float) height * 0.5f;
    const auto h = (float) height * 0.55f;
    c.getLookAndFeel().drawTickBox (g, c, x - h * 0.5f, ((float) height - h) * 0.5f, h, h, enabled, true, true, false);
    juce::ignoreUnused (width);
}
} // namespace

void drawEmptyListText (juce::Graphics& g, const juce::ListBox& list, const juce::String& text)
{
    g.setColour (juce::Colours::grey);
    g.setFont (13.0f);
    // Centred in the upper half of the list, not in the whole of it.
    g.drawText (text, 0, 0, list.getWidth(), list.getHeight() / 2, juce::Justification::centred, true);
}

// Packs channels 0 to 63 into one number for logging; higher channels are left out. Channels 0 and
// 1 give 3, and channel 32 alone gives 4294967296.
juce::int64 channelMaskAsSigned64 (const juce::BigInteger& mask)
{
    // getBitRangeAsInt() returns a signed int, so with channel 31 set it is negative. Going
    // through uint32 stops the sign from filling the upper half.
    const auto low = (juce::uint64) (juce::uint32) mask.getBitRangeAsInt (0, 32);
    const auto high = (juce::uint64) (juce::uint32) mask.getBitRangeAsInt (32, 32);
    return (juce::int64) ((high << 32) | low);
}

//==============================================================================
SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& m) : levelGetter (m.getInputLevelGetter())
{
    startTimerHz (20);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    // While hidden, the meter keeps its last level and asks for no repaint.
    if (!isShowing())
        return;
    const auto newLevel = levelGetter->getCurrentLevel();
    // Changes of 0.005 or less are ignored, which spares repaints while the signal is steady.
    if (std::abs (level - newLevel) > 0.005)
    {
        level = newLevel;
        repaint();
    }
}

void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // This is the cube root of the level, which lifts quiet signals: 0.125 is drawn as 0.5. A
    // level of zero works too, as the logarithm is minus infinity and its exponential is 0.
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), (float) std::exp (std::log (level) / 3.0));
}

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& details, BoxType boxType,
                                                                          const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr), setup (details), type (boxType), noItemsMessage (noItemsText)
{
    // Fill the items before setModel(), because the list box then starts asking this object for
    // its rows.
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::pairName (const juce::String& first, const juce::String& second)
{
    // Finds the shared start of both names so that it isn't repeated: "Input 1" and "Input 2"
    // become "Input 1 + 2".
    int common = 0;
    while (common < first.length() && common < second.length() && first[common] == second[common])
        ++common;
    return first + " + " + second.substring (common);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    // With no open device the list stays empty, and paintOverChildren() shows the message instead.
    items.clear();
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();
        if (setup.useStereoPairs)
        {
            // One row per pair; with an odd count the last channel gets a row of its own, so five
            // names make three rows.
            for (int i = 0; i < names.size(); i += 2)
                items.add (i + 1 < names.size() ? pairName (names[i].trim(), names[i + 1].trim()) : names[i].trim());
        }
        else
        {
            items = names;
        }
    }
    updateContent();
    repaint();
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows() { return items.size(); }

// Tells whether a row is ticked. An open device's active channels take precedence over the
// requested setup, so the tick shows what is really running. In stereo mode row 1 stands for
// channels 2 and 3 and is ticked if either is active.
bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isRowEnabled (int row) const
{
    juce::AudioDeviceManager::AudioDeviceSetup config;
    setup.manager->getAudioDeviceSetup (config);
    const auto& chans = type == audioInputType ? config.inputChannels : config.outputChannels;
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto active = type == audioInputType ? device->getActiveInputChannels() : device->getActiveOutputChannels();
        if (setup.useStereoPairs)
            return active[row * 2] || active[row * 2 + 1];
        return active[row];
    }
    return setup.useStereoPairs ? (chans[row * 2] || chans[row * 2 + 1]) : chans[row];
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A list box also paints the blank rows below its last item, so row can lie beyond the items.
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
    drawTick (g, *this, width, height, isRowEnabled (row));
    g.setColour (findColour (juce::ListBox::textColourId, true));
    g.setFont ((float) height * 0.6f);
    // The text starts two row heights in, just where the toggling zone of listBoxItemClicked()
    // ends.
    g.drawText (items[row], height * 2, 0, width - height * 2 - 2, height, juce::Justification::centredLeft, true);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // A click on the tick area toggles the row; a click further right only selects it.
    if (e.x < getRowHeight() * 2)
        flipEnablement (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { flipEnablement (row); }

void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row) { flipEnablement (row); }

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, because the list's viewport would otherwise cover the message.
    juce::ListBox::paintOverChildren (g);
    if (items.isEmpty())
        drawEmptyListText (g, *this, noItemsMessage);
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getBestHeight (int maxHeight)
{
    // Shows at least two rows and otherwise as many whole rows as fit. With rows of 22, an outline
    // of 1 and a maximum of 100, ten items get four rows, or 90 pixels; a single item still gets
    // 46.
    return getRowHeight() * juce::jlimit (2, juce::jmax (2, maxHeight / getRowHeight()), getNumRows()) + getOutlineThickness() * 2;
}

// Toggles one bit while keeping the number of set bits within the limits, and returns whether the
// mask changed. Callers use the result to avoid reopening the device for nothing.
bool AudioDeviceSettingsPanel::ChannelSelectorListBox::flipBit (juce::BigInteger& chans, int index, int minNumber, int maxNumber)
{
    const int numActive = chans.countNumberOfSetBits();
    if (chans[index])
    {
        // Switching off is refused once only the minimum is left.
        if (numActive <= minNumber)
            return false;
        chans.setBit (index, false);
        return true;
    }
    if (maxNumber <= 0)
        return false;
    if (numActive >= maxNumber)
    {
        const int firstActive = chans.findNextSetBit (0);
        // At the maximum, another channel makes room. With a limit of 2 and channels 0 and 1 on,
        // choosing 3 drops 0 and leaves 1 and 3; with 2 and 3 on, choosing 0 drops 3 and leaves 0
        // and 2.
        chans.clearBit (index > firstActive ? firstActive : chans.getHighestBit());
    }
    chans.setBit (index, true);
    return true;
}

// Applies a toggle to a copy of the manager's setup and hands that back to the manager. False
// means nothing was changed; true means the new setup was submitted, even if the manager answered
// with an error, which is logged.
bool AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row)
{
    if (!juce::isPositiveAndBelow (row, items.size()))
        return false;
    juce::AudioDeviceManager::AudioDeviceSetup config;
    setup.manager->getAudioDeviceSetup (config);
    auto& original = type == audioInputType ? config.inputChannels : config.outputChannels;
    const int minNumber = type == audioInputType ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const int maxNumber = type == audioInputType ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

    bool changed = false;
    // Pairs are handled by folding the mask to one bit per pair, flipping that with halved limits
    // and unfolding it again. With channels 0 and 1 on and a maximum of 2, clicking row 1 turns
    // pair mask 01 into 10, which unfolds to channels 2 and 3.
    if (setup.useStereoPairs)
    {
        juce::BigInteger bits;
        // A pair with just one active channel counts as on, and both its channels are set when the
        // mask is unfolded.
        for (int i = 0; i < 256; i += 2)
            bits.setBit (i / 2, original[i] || original[i + 1]);
        changed = flipBit (bits, row, minNumber / 2, maxNumber / 2);
        for (int i = 0; i < 256; ++i)
            original.setBit (i, bits[i / 2]);
    }
    else
    {
        changed = flipBit (original, row, minNumber, maxNumber);
    }
    if (!changed)
        return false;
    // With the default flag still set, the manager would replace this mask by its own default
    // channels.
    if (type == audioInputType)
        config.useDefaultInputChannels = false;
    else
        config.useDefaultOutputChannels = false;

    // The true argument marks this as the user's explicit choice, which the manager remembers as
    // such.
    const auto error = setup.manager->setAudioDeviceSetup (config, true);
    if (error.isNotEmpty())
        TL_LOG_ERROR ("Error: {}", error.toStdString());
    repaint();
    return true;
}

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, const AudioDeviceSetupDetails& details, bool hideAdvanced)
    : type (t), setup (details)
{
    // The button works once: pressing it hides it, and resized() takes its being hidden as the
    // sign to show the advanced controls.
    if (hideAdvanced)
    {
        showAdvancedSettingsButton = std::make_unique<juce::TextButton> ("Show advanced settings...");
        addAndMakeVisible (*showAdvancedSettingsButton);
        showAdvancedSettingsButton->setClickingTogglesState (true);
        showAdvancedSettingsButton->onClick = [this]
        {
            showAdvancedSettingsButton->setVisible (false);
            resized();
        };
    }

    // JUCE requires a scan before the type's device names may be queried, which
    // updateOutputsComboBox() and updateInputsComboBox() do.
    type.scanForDevices();
    errorLabel.setColour (SmallLabel::textColourId, juce::Colour (0xffff0000));
    errorLabel.setFont (juce::Font ("Grotesk Text 75", 16.0f, juce::Font::plain));
    errorLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (errorLabel);
    // Paired with the removal in the destructor, so the manager never calls a panel that is gone.
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel() { setup.manager->removeChangeListener (this); }

// Formats a size with its duration: 512 at 48000 Hz gives "512 samples (10.7 ms)". A rate of zero
// or less is replaced by 48000, which avoids dividing by zero.
juce::String AudioDeviceSettingsPanel::bufferSizeText (int size, double rate)
{
    if (rate <= 0.0)
        rate = 48000.0;
    return juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)";
}

// Lays the controls out from top to bottom. The width is given from outside, while the height is a
// result: the last line sets it to the bottom of the error label. If that changes the size, JUCE
// calls this method again, but the second pass arrives at the same height and stops there.
void AudioDeviceSettingsPanel::resized()
{
    const int P = getWidth();
    const int x = juce::roundToInt (P * 0.05);
    const int w = juce::roundToInt (P * 0.9);
    const int h = ZandorixAudioDeviceSelectorComponent::itemHeight;
    const int s = h / 4;
    int y = 0;
    int remaining = 3000;
    // Hands out vertical space from a budget of 3000 pixels and returns the top and the height
    // granted. Once the budget is used up, further rows get a height of 0.
    auto take = [&] (int amount)
    {
        amount = juce::jmin (remaining, amount);
        const int top = y;
        y += amount;
        remaining -= amount;
        return std::pair<int, int> (top, amount);
    };
    auto labelRowFor = [&] (SmallLabel* label)
    {
        // The row is used up even when there is no label, so the control below keeps its distance.
        const auto [top, height] = take (labelRow);
        if (label != nullptr)
            label->setBounds (x, top, w, height);
    };
    // Without an argument the gap is a quarter of the item height.
    auto gap = [&] (int amount = -1) { take (amount < 0 ? s : amount); };

    if (outputDeviceDropDown != nullptr)
    {
        labelRowFor (outputDeviceLabel.get());
        const auto [top, height] = take (h);
        int boxWidth = w;
        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            // The button is right-aligned and never wider than the row; the box gets what is left.
            // In a row of 450, a button of 60 and a gap of 6 leave 384.
            const int bw = juce::jmin (w, testButton->getWidth());
            testButton->setBounds (x + w - bw, top, bw, height);
            boxWidth = w - bw - s;
        }
        outputDeviceDropDown->setBounds (x, top, juce::jmax (0, boxWidth), height);
        gap();
    }

    if (inputDeviceDropDown != nullptr)
    {
        labelRowFor (inputDeviceLabel.get());
        const auto [top, height] = take (h);
        // The meter takes the Test button's width, set just above, so both line up at the right
        // edge; without that button it takes a sixth of the row.
        const int meterWidth = juce::jmin (w, testButton != nullptr ? testButton->getWidth() : w / 6);
        if (inputLevelMeter != nullptr)
            inputLevelMeter->setBounds (x + w - meterWidth, top, meterWidth, height);
        inputDeviceDropDown->setBounds (x, top, juce::jmax (0, w - meterWidth - s), height);
        gap();
    }

    auto placeList = [&] (ChannelSelectorListBox* list, SmallLabel* label)
    {
        if (list == nullptr)
            return;
        labelRowFor (label);
        const int rowHeight = list->getRowHeight();
        // Same rule as getBestHeight (100): from two rows up to as many whole rows as fit into 100
        // pixels.
        const int wanted =
            rowHeight * juce::jlimit (2, juce::jmax (2, 100 / rowHeight), list->getNumRows()) + 2 * list->getOutlineThickness();
        const auto [top, height] = take (wanted);
        list->setBounds (x, top, w, height);
        gap();
    };
    placeList (outputChanList.get(), outputChanLabel.get());
    placeList (inputChanList.get(), inputChanLabel.get());

    gap (2 * s);
    if (showAdvancedSettingsButton != nullptr && showAdvancedSettingsButton->isVisible())
    {
        // Placed at y without taking space, so it lies over the area of the advanced controls,
        // which are hidden as long as it is visible.
        showAdvancedSettingsButton->setBounds (x, y, w, h);
        showAdvancedSettingsButton->changeWidthToFitText();
    }
    // Without the button, the panel was created to show everything from the start.
    const bool advancedVisible = showAdvancedSettingsButton == nullptr || !showAdvancedSettingsButton->isVisible();
    for (auto* c : std::initializer_list<juce::Component*> { sampleRateDropDown.get(), bufferSizeDropDown.get(), sampleRateLabel.get(),
                                                             bufferSizeLabel.get(), showUIButton.get(), resetDeviceButton.get() })
        if (c != nullptr)
            c->setVisible (advancedVisible);

    // The rows below take their space whether or not they are visible, so revealing them leaves
    // the panel's height as it was.
    if (sampleRateDropDown != nullptr)
    {
        labelRowFor (sampleRateLabel.get());
        const auto [top, height] = take (h);
        sampleRateDropDown->setBounds (x, top, w, height);
        gap();
    }
    if (bufferSizeDropDown != nullptr)
    {
        labelRowFor (bufferSizeLabel.get());
        const auto [top, height] = take (h);
        bufferSizeDropDown->setBounds (x, top, w, height);
        gap();
    }

    gap();
    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        const auto [top, height] = take (h);
        int bx = x;
        if (showUIButton != nullptr)
        {
            showUIButton->changeWidthToFitText (h);
            showUIButton->setBounds (bx, top, juce::jmin (w, showUIButton->getWidth()), height);
            // The reset button sits to the right of the control panel button, or at the left edge
            // if that one doesn't exist.
            bx += showUIButton->getWidth() + s;
        }
        if (resetDeviceButton != nullptr)
        {
            resetDeviceButton->changeWidthToFitText (h);
            resetDeviceButton->setBounds (bx, top, juce::jmin (w, resetDeviceButton->getWidth()), height);
        }
        gap();
    }

    const auto [top, height] = take (32);
    errorLabel.setBounds (x, top, w, height);
    // The error label is the lowest item, so its bottom is the panel's height.
    // ZandorixAudioDeviceSelectorComponent::resized() relies on this value.
    setSize (P, errorLabel.getBottom());
}

int AudioDeviceSettingsPanel::getLowestY() const
{
    int y = 0;
    // Hidden children count as well, and a panel without children gives 0.
    for (auto* c : getChildren())
        y = juce::jmax (y, c->getBottom());
    return y;
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*) { updateAllControls(); }

void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool isInputs)
{
    const auto names = type.getDeviceNames (isInputs);
    box.clear (juce::dontSendNotification);
    // Ids are the index plus one, since JUCE combo boxes reserve 0 for no selection. The entry for
    // no device has -1, which updateConfig() recognises by its sign.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
    box.addItem ("<< none >>", -1);
    // Only a starting point: callers go on to showCorrectDeviceName(), which selects the device in
    // use.
    box.setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::showCorrectDeviceName (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;
    auto* current = setup.manager->getCurrentAudioDevice();
    const int index = current != nullptr ? type.getIndexOfDevice (current, isInput) : -1;
    // Turns the type's index into the box's id, so index 0 becomes id 1, while no device or an
    // unknown one becomes -1. No notification is sent, as that would run updateConfig() and reopen
    // the device.
    box->setSelectedId (index < 0 ? -1 : index + 1, juce::dontSendNotification);
    // A test tone needs an output device, so the button follows the output selection only.
    if (testButton != nullptr && !isInput)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // If the type doesn't separate inputs from outputs, this box chooses the one device for both.
    // It is then needed even when no outputs are wanted, and is labelled "Device".
    if (setup.maxNumOutputChannels > 0 || !type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = std::make_unique<juce::ComboBox>();
            outputDeviceDropDown->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (*outputDeviceDropDown);
            outputDeviceLabel = makeLabel (*this, type.hasSeparateInputsAndOutputs() ? "Output" : "Device");
            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<ActionButton> ("Test", "Plays a test tone");
                addAndMakeVisible (*testButton);
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }
        // The box is created once, but its names are refilled on each update so that new or
        // removed devices show up.
        addNamesToDeviceBox (*outputDeviceDropDown, false);
    }
    // The pointer may still be null here, which showCorrectDeviceName() accepts.
    showCorrectDeviceName (outputDeviceDropDown.get(), false);
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    // For types with a combined device the output box already covers the input, so no second box
    // or level meter is made.
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = std::make_unique<juce::ComboBox>();
            inputDeviceDropDown->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (*inputDeviceDropDown);
            inputDeviceLabel = makeLabel (*this, "Input");
            inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
            addAndMakeVisible (*inputLevelMeter);
        }
        addNamesToDeviceBox (*inputDeviceDropDown, true);
    }
    showCorrectDeviceName (inputDeviceDropDown.get(), true);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    auto* current = setup.manager->getCurrentAudioDevice();
    // The button exists only while the current device has a control panel; switching to one
    // without deletes it, and resized() then leaves it out.
    if (current != nullptr && current->hasControlPanel())
    {
        if (showUIButton == nullptr)
        {
            showUIButton = std::make_unique<ActionButton> ("Control Panel", "Opens the device's own control panel");
            addAndMakeVisible (*showUIButton);
            showUIButton->onClick = [this] { showDeviceControlPanel(); };
        }
    }
    else
    {
        showUIButton.reset();
    }
}

void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* current = setup.manager->getCurrentAudioDevice();
    // Tied to the control panel as well, since a reset is meant to follow changes made there.
    if (current != nullptr && current->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<ActionButton> (
                "Reset Device",
                "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel");
            addAndMakeVisible (*resetDeviceButton);
            resetDeviceButton->onClick = [this] { resetDevice(); };
        }
    }
    else
    {
        resetDeviceButton.reset();
    }
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // An empty modal component blocks input to the application's other JUCE components while
        // the driver's panel is open. It lives on the stack, so it goes away when this block ends.
        juce::Component modalWindow;
        modalWindow.setOpaque (true);
        modalWindow.addToDesktop (0);
        modalWindow.enterModalState();
        // A result of true means the device has to be reset before its new settings apply.
        if (device->showControlPanel())
            resetDevice();
    }
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // The manager remembers the last setup when closing, and the restart opens the device again
    // from it.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice* device)
{
    // The box and label are created on first use and reused afterwards. The device must not be
    // null; updateAllControls() calls this only with an open one.
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateDropDown);
        sampleRateLabel = makeLabel (*this, "Sample rate");
    }
    else
    {
        sampleRateDropDown->clear (juce::dontSendNotification);
        sampleRateDropDown->onChange = nullptr;
    }
    for (auto rate : device->getAvailableSampleRates())
    {
        const int r = juce::roundToInt (rate);
        // The rounded rate doubles as the item's id, and updateConfig() reads it back as the rate:
        // 44100.0 becomes the item "44100 Hz" with id 44100.
        sampleRateDropDown->addItem (juce::String (r) + " Hz", r);
    }
    sampleRateDropDown->setSelectedId (juce::roundToInt (device->getCurrentSampleRate()), juce::dontSendNotification);
    // Attached last, after the list is filled and the current rate selected, so only a later
    // choice reaches updateConfig().
    sampleRateDropDown->onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice* device)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeDropDown);
        bufferSizeLabel = makeLabel (*this, "Audio buffer size");
    }
    else
    {
        bufferSizeDropDown->clear (juce::dontSendNotification);
        bufferSizeDropDown->onChange = nullptr;
    }
    // A device that reports no rate yet is treated as running at 48000 Hz, just to work out the
    // durations shown.
    const double rate = device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 48000.0;
    for (auto size : device->getAvailableBufferSizes())
        if (size > 0 && size <= setup.maxBufferSize)
            bufferSizeDropDown->addItem (bufferSizeText (size, rate), size);
    bufferSizeDropDown->setSelectedId (device->getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->onChange = [this] { updateConfig (false, false, false, true); };
}

// Brings the controls into line with the manager's current device. The device boxes and buttons
// come first, then everything that depends on an open device is created, refreshed or removed, and
// the layout comes last because it needs to know which controls exist.
void AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // The list appears only if there is something to choose: with a minimum of 2 and a device
        // with two outputs, both must stay on and no list is shown.
        if (setup.maxNumOutputChannels > 0 && setup.minNumOutputChannels < device->getOutputChannelNames().size())
        {
            if (outputChanList == nullptr)
            {
                outputChanList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::audioOutputType,
                                                                           "(no audio output channels found)");
                addAndMakeVisible (*outputChanList);
                outputChanLabel = makeLabel (*this, "Active output channels:");
            }
            // An existing list is kept and only reloads its names, as the device may have changed
            // since.
            outputChanList->refresh();
        }
        else
        {
            outputChanLabel.reset();
            outputChanList.reset();
        }

        // Same rule as for the outputs, applied to the input limits and names.
        if (setup.maxNumInputChannels > 0 && setup.minNumInputChannels < device->getInputChannelNames().size())
        {
            if (inputChanList == nullptr)
            {
                inputChanList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::audioInputType,
                                                                          "(no audio input channels found)");
                addAndMakeVisible (*inputChanList);
                inputChanLabel = makeLabel (*this, "Active input channels:");
            }
            inputChanList->refresh();
        }
        else
        {
            inputChanLabel.reset();
            inputChanList.reset();
        }

        updateSampleRateComboBox (device);
        updateBufferSizeComboBox (device);
    }
    else
    {
        // No device is open, so everything that describes one is removed. The device boxes stay,
        // showing "<< none >>", so that another device can be picked.
        inputChanLabel.reset();
        outputChanLabel.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        inputChanList.reset();
        outputChanList.reset();
        sampleRateDropDown.reset();
        bufferSizeDropDown.reset();
        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
        if (inputDeviceDropDown != nullptr)
            inputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
    }
    // Passes the current look and feel on to the children, some of which may just have been
    // created.
    sendLookAndFeelChange();
    resized();
}

// Applies one user choice. The flags are examined in order, device before sample rate before
// buffer size, and only the first match is handled. Starting from the manager's current setup
// keeps the settings the user didn't touch.
void AudioDeviceSettingsPanel::updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize)
{
    juce::AudioDeviceManager::AudioDeviceSetup config;
    setup.manager->getAudioDeviceSetup (config);
    juce::String error;

    if (updateOutputDevice || updateInputDevice)
    {
        // An empty name tells the manager to use no device; a negative id is the "<< none >>"
        // entry.
        if (outputDeviceDropDown != nullptr)
            config.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
        if (inputDeviceDropDown != nullptr)
            config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
        // A combined device has to appear under the same name in both directions.
        if (!type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;
        // The old channel mask belongs to the previous device, so the side that changed goes back
        // to default channels.
        if (updateInputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;
        error = setup.manager->setAudioDeviceSetup (config, true);
        // If opening failed, the device in use differs from the one picked, so both boxes are set
        // to what the manager really has.
        showCorrectDeviceName (inputDeviceDropDown.get(), true);
        showCorrectDeviceName (outputDeviceDropDown.get(), false);
        updateControlPanelButton();
        resized();
    }
    else if (updateSampleRate)
    {
        // An id of 0 means nothing is selected; the setup is then left alone.
        if (sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (updateBufferSize)
    {
        if (bufferSizeDropDown != nullptr && bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    // Logs the setup as requested, after the attempt to apply it; after an error it needn't match
    // the device in use.
    TL_LOG_INFO (
        "outputDeviceName: {}, inputDeviceName: {}, sampleRate: {}, bufferSize: {}, inputChannels: {}, useDefaultInputChannels: {}, "
        "outputChannels: {}, useDefaultOutputChannels: {},",
        config.outputDeviceName.toStdString(), config.inputDeviceName.toStdString(), config.sampleRate, config.bufferSize,
        channelMaskAsSigned64 (config.inputChannels), config.useDefaultInputChannels, channelMaskAsSigned64 (config.outputChannels),
        config.useDefaultOutputChannels);
    // On success error is empty, which also clears a message left by an earlier attempt.
    errorLabel.setText (error, juce::dontSendNotification);
}

//==============================================================================
ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& dm,
                                                                                                            const juce::String& noItems)
    : juce::ListBox ({}, nullptr), deviceManager (dm), noItemsMessage (noItems)
{
    // As in the channel list, the items are loaded before the list box gets this object as its
    // model.
    updateDevices();
    setModel (this);
    setOutlineThickness (1);
}

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::updateDevices()
{
    // The device list is fetched anew each time, so inputs plugged in or removed since the last
    // call are picked up.
    items = juce::MidiInput::getAvailableDevices();
    updateContent();
    repaint();
}

int ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::getNumRows() { return items.size(); }

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                                                int height, bool)
{
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
    // The tick comes straight from the manager and is looked up by identifier, so two inputs with
    // the same name stay distinct.
    drawTick (g, *this, width, height, deviceManager.isMidiInputDeviceEnabled (items[row].identifier));
    g.setColour (findColour (juce::ListBox::textColourId, true));
    g.setFont ((float) height * 0.6f);
    g.drawText (items[row].name, height * 2, 0, width - height * 2 - 2, height, juce::Justification::centredLeft, true);
}

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.x < getRowHeight() * 2)
        flipEnablement (row);
}

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::returnKeyPressed (int row) { flipEnablement (row); }

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    if (items.isEmpty())
        drawEmptyListText (g, *this, noItemsMessage);
}

int ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::getBestHeight (int preferredHeight)
{
    const int extra = getOutlineThickness() * 2;
    // Two rows are the lower limit, even if the preferred height is smaller or negative. With rows
    // of 22 and an outline of 1, three inputs need 68 pixels: a preference of 200 gives 68, and
    // one of 60 gives 60.
    return juce::jmax (getRowHeight() * 2 + extra, juce::jmin (getRowHeight() * getNumRows() + extra, preferredHeight));
}

void ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::flipEnablement (int row)
{
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;
    const auto id = items[row].identifier;
    // The state is read from the manager and inverted, so this list keeps no copy that could go
    // stale.
    deviceManager.setMidiInputDeviceEnabled (id, !deviceManager.isMidiInputDeviceEnabled (id));
    repaint();
}

//==============================================================================
ZandorixAudioDeviceSelectorComponent::ZandorixAudioDeviceSelectorComponent (juce::AudioDeviceManager& dm, int minInputs, int maxInputs,
                                                                            int minOutputs, int maxOutputs, bool, bool, bool, bool,
                                                                            int maxBuffer)
    : deviceManager (dm),
      minOutputChannels (minOutputs),
      maxOutputChannels (maxOutputs),
      minInputChannels (minInputs),
      maxInputChannels (maxInputs),
      maxBufferSize (maxBuffer)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // Ids are the index plus one; updateDeviceType() and updateAllControls() subtract the one to
    // find the type again.
    for (int i = 0; i < types.size(); ++i)
        deviceTypeDropDown.addItem (types.getUnchecked (i)->getTypeName(), i + 1);
    addAndMakeVisible (deviceTypeDropDown);
    deviceTypeDropDown.onChange = [this] { updateDeviceType(); };

    deviceTypeDropDownLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (deviceTypeDropDownLabel);

    // Must exist before updateAllControls() below, which uses the list directly.
    midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (deviceManager, "(No MIDI inputs available)");
    addAndMakeVisible (*midiInputsList);
    midiInputsLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (midiInputsLabel);

    deviceManager.addChangeListener (this);
    updateAllControls();
    // Repeats the update every second, so MIDI inputs that come and go appear even without a
    // change message.
    startTimer (1000);
}

ZandorixAudioDeviceSelectorComponent::~ZandorixAudioDeviceSelectorComponent() { deviceManager.removeChangeListener (this); }

void ZandorixAudioDeviceSelectorComponent::updateDeviceType()
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // With nothing selected the id is 0 and the index -1, for which the array returns null, so
    // nothing happens.
    if (auto* type = types[deviceTypeDropDown.getSelectedId() - 1])
    {
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void ZandorixAudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*) { updateAllControls(); }

void ZandorixAudioDeviceSelectorComponent::timerCallback() { updateAllControls(); }

void ZandorixAudioDeviceSelectorComponent::updateAllControls()
{
    // Setting the text selects the entry with that name, so getSelectedId() below refers to the
    // manager's current type. No notification is sent, which keeps updateDeviceType() out of it.
    deviceTypeDropDown.setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // The panel is rebuilt only for a new type. Otherwise it stays and follows the manager through
    // its own change listener, so the timer doesn't disturb a user working in it.
    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
    {
        audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
        // If the type can't be found, the panel stays null and the next update tries again.
        if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeDropDown.getSelectedId() - 1])
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;
            details.maxBufferSize = maxBufferSize;
            auto panel = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
            // Filled before it is added, so its controls and height exist when resized() places
            // it.
            panel->updateAllControls();
            addAndMakeVisible (*panel);
            audioDeviceSettingsComp = std::move (panel);
        }
        else
        {
            audioDeviceSettingsComp.reset();
        }
    }

    midiInputsList->updateDevices();
    resized();
}

void ZandorixAudioDeviceSelectorComponent::resized()
{
    const int W = getWidth();
    const int x = juce::roundToInt (W * 0.05);
    const int w = juce::roundToInt (W * 0.9);
    const int i = itemHeight;
    const int s = i / 4;

    deviceTypeDropDownLabel.setBounds (x, 15, w, 24);
    deviceTypeDropDown.setBounds (x, 39, w, i);
    int y = 39 + i;
    // The same budget of 3000 pixels as in the panel, less the type label and box already placed.
    int remaining = 3000 - 24 - i;
    auto take = [&] (int amount)
    {
        amount = juce::jmin (remaining, juce::jmax (0, amount));
        const int top = y;
        y += amount;
        remaining -= amount;
        return std::pair<int, int> (top, amount);
    };

    take (3 * s);
    if (audioDeviceSettingsComp != nullptr)
    {
        // Brings the panel's height up to date before it is read. That height doesn't depend on
        // the width, so the new width can follow in setBounds().
        audioDeviceSettingsComp->resized();
        const auto [top, height] = take (audioDeviceSettingsComp->getHeight());
        audioDeviceSettingsComp->setBounds (0, top, W, height);
        take (s);
    }

    {
        const auto [top, height] = take (24);
        midiInputsLabel.setBounds (x, top, w, height);
    }
    {
        // The MIDI list may use the space left in the current height, less a gap and one item
        // height, but at most eight item heights. In a short window this can be negative;
        // getBestHeight() then falls back to two rows.
        const int preferred = juce::jmin (getHeight() - i - y - s, 8 * i);
        const auto [top, height] = take (midiInputsList->getBestHeight (preferred));
        midiInputsList->setBounds (x, top, w, height);
        take (s);
    }

    // The gap and item height added below the list are the ones subtracted for its preferred
    // height. When the new size triggers another pass, that pass gets the list's actual height as
    // its preference and settles on the same result.
    setSize (W, y + juce::jmin (remaining, i));
}
