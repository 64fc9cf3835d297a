#include "control_panel/ChannelConfig.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Font houseFont (const char* face, float height) { return juce::Font (getHouseTypeface (face)).withHeight (height); }

juce::Colour shadeZero (juce::Component& c, int hue, juce::Colour fallback)
{
    if (auto* laf = dynamic_cast<LookAndFeelZandorix*> (&c.getLookAndFeel()))
        return laf->getHueShades (hue).bright;
    return fallback;
}

int maskOf (TandemlinkDevice& d, int direction) { return direction == 0 ? d.getInputConfig() : d.getOutputConfig(); }
} // namespace

void editDeviceSetting (TandemlinkDevice& device, const juce::Identifier& property, const juce::var& value)
{
    device.settings.setProperty (property, value, nullptr);
    device.sendDeviceChanged();
}

AudioConfigTitle::AudioConfigTitle (int dir, std::weak_ptr<TandemlinkDevice> d) : direction (dir), device (std::move (d))
{
    for (auto* label : { &titleLabel, &detailLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffa0a0a0));
        label->setEditable (false);
        addAndMakeVisible (label);
    }
    titleLabel.setFont (houseFont ("Grotesk Text 75", 10.0f));
    detailLabel.setFont (houseFont ("Grotesk Text 55", 10.0f));
    titleLabel.setText (direction == 0 ? "INPUT CHANNELS FROM DEVICE" : "OUTPUT CHANNELS TO DEVICE", juce::dontSendNotification);
    setTooltip (direction == 0 ? "Input channels section. Audio channels that are sent from the tandemlink device into the computer are "
                                 "denoted input channels."
                               : "Output channels section. Audio channels that are sent from the computer into the tandemlink device "
                                 "are denoted output channels.");
    resized();
    refresh();
}

void AudioConfigTitle::refresh()
{
    auto d = device.lock();
    if (d == nullptr)
        return;
    juce::String tip = direction == 0 ? "Overview of the device input audio channels (i.e. channels streaming from device to computer)."
                                      : "Overview of the device output audio channels (i.e. channels streaming from computer to device).";
    if (!d->hasFixedChannels())
        tip << " Use buttons under each channel strip to select which channels you need.";
    titleLabel.setText ((direction == 0 ? "INPUT CHANNELS FROM " : "OUTPUT CHANNELS TO ") + juce::String (d->getName()),
                        juce::dontSendNotification);
    titleLabel.setTooltip (tip);
    detailLabel.setTooltip (tip);
    int bits = direction == 0 ? d->getInputBitDepth() : d->getOutputBitDepth();
    if (bits == 32)
        bits = 24;
    detailLabel.setText ("(" + juce::String (bits) + " Bit)", juce::dontSendNotification);
    resized();
    repaint();
}

void AudioConfigTitle::resized()
{
    const int r = getWidth() - 38;
    const int t = std::min (r, titleLabel.getFont().getStringWidth (titleLabel.getText()) + 20);
    titleLabel.setBounds (34, 0, t, getHeight());
    detailLabel.setBounds (18 + t, 0, r - t, getHeight());
}

void AudioConfigTitle::paint (juce::Graphics& g)
{
    g.setFont (getFontZandorix (18.0f));
    g.setColour (juce::Colour (0xffa0a0a0));
    const int x = direction == 0 ? 8 : 10;
    g.drawText (direction == 0 ? "O" : "P", x, 0, std::min (getWidth() - x, 28), getHeight(), juce::Justification::centred, false);
}

namespace zandorix
{
BitRateComponent::BitRateComponent (std::weak_ptr<TandemlinkDevice> d, int dir) : device (std::move (d)), direction (dir)
{
    comboBox.addItem ("16-bit", 16);
    comboBox.addItem ("24-bit", 24);
    comboBox.setTooltip ("Choose 16-bit quality, which consumes less USB bandwidth. Alternatively, choose 24-bit quality, which consumes "
                         "more USB bandwidth, but provides additional dynamic range.");
    comboBox.addListener (this);
    addAndMakeVisible (comboBox);
}

BitRateComponent::~BitRateComponent() { comboBox.removeListener (this); }

void BitRateComponent::comboBoxChanged (juce::ComboBox*)
{
    if (auto d = device.lock())
        editDeviceSetting (*d, direction == 0 ? d->inputBitDepthId : d->outputBitDepthId, comboBox.getSelectedId());
}

void BitRateComponent::resized() { comboBox.setBounds (0, (getHeight() - 24) / 2, getWidth(), 24); }

ActiveChannelComponent::ActiveChannelComponent (std::weak_ptr<TandemlinkDevice> d, int dir, int index)
    : device (std::move (d)), direction (dir), channelIndex (index)
{
    hue = 9;
    button.setColour (LabeledOnOffButton::backgroundColourId, juce::Colour (0xff1e1e1e));
    button.setHue (direction == 1 ? 2 : 5);
    button.addListener (this);
    button.setTooltip (direction == 0 ? "Enables / disables this input channel. When disabled, it does not consume USB bandwidth, and will "
                                        "only produce silence if used in audio applications."
                                      : "Enables / disables this output channel. When disabled, it does not consume USB bandwidth, and "
                                        "any audio sent to this output will be discarded.");
    addAndMakeVisible (button);
    refresh();
}

ActiveChannelComponent::~ActiveChannelComponent() { button.removeListener (this); }

void ActiveChannelComponent::refresh()
{
    auto d = device.lock();
    if (d != nullptr && d->isOpen() && channelIndex >= 0 && channelIndex < 32)
        button.setToggleState (((maskOf (*d, direction) >> channelIndex) & 1) != 0, juce::dontSendNotification);
}

void ActiveChannelComponent::buttonClicked (juce::Button*)
{
    auto d = device.lock();
    if (d == nullptr || !d->isOpen() || channelIndex < 0 || channelIndex >= 32)
        return;
    uint32_t mask = uint32_t (maskOf (*d, direction));
    if (button.getToggleState())
        mask |= 1u << channelIndex;
    else
        mask &= ~(1u << channelIndex);
    editDeviceSetting (*d, direction == 0 ? d->inputConfigId : d->outputConfigId, int (mask));
}

void ActiveChannelComponent::resized() { button.setBounds ((getWidth() - 24) / 2, (getHeight() - 9) / 2 + 2, 24, 9); }

void ActiveChannelComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 4, getWidth(), std::max (getHeight() - 4, 0));
}

ChannelComponent::Meter::Meter (int h)
{
    hue = h;
    setTooltip ("Meter that shows channel activity.");
}

void ChannelComponent::Meter::paint (juce::Graphics& g)
{
    if (!isEnabled())
    {
        g.fillAll (juce::Colour (0x54646464));
        return;
    }
    g.fillAll (juce::Colour (0xff646464));
    const int h = getHeight();
    const int d = std::min (h, juce::roundToInt (float (h) * level));
    g.setColour (barColour);
    g.fillRect (0, h - d, getWidth(), d);
}

ChannelComponent::ChannelComponent (std::weak_ptr<TandemlinkDevice> d, int dir, int index)
    : device (std::move (d)), direction (dir), channelIndex (index), meter (dir == 1 ? 2 : 5)
{
    hue = dir == 1 ? 2 : 5;
    channelColour = juce::Colour (dir == 1 ? 0xffeb9f6a : 0xff2dbc95);
    meter.barColour = channelColour;
    nameLabel.setFont (houseFont ("Grotesk Text 75", 13.0f));
    nameLabel.setJustificationType (juce::Justification::centredTop);
    nameLabel.setColour (SmallLabel::textColourId, juce::Colour (0xfff06464));
    nameLabel.setColour (SmallLabel::textColourId, channelColour);
    groupLabel.setFont (houseFont ("Grotesk Text 55", 13.0f));
    groupLabel.setJustificationType (juce::Justification::centred);
    groupLabel.setColour (SmallLabel::textColourId, juce::Colour (0xffa0a0a0));
    const juce::String tip = dir == 0 ? "Input channel name" : "Output channel name";
    nameLabel.setTooltip (tip);
    groupLabel.setTooltip (tip);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (groupLabel);
    addAndMakeVisible (meter);
    if (auto dev = device.lock(); dev != nullptr && dev->hasSelectableChannels())
    {
        activeButton = std::make_unique<ActiveChannelComponent> (device, direction, channelIndex);
        addAndMakeVisible (*activeButton);
    }
}

void ChannelComponent::lookAndFeelChanged()
{
    if (dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel()) != nullptr)
    {
        channelColour = shadeZero (*this, hue, channelColour);
        meter.barColour = channelColour;
    }
}

void ChannelComponent::update()
{
    auto d = device.lock();
    if (d == nullptr || !d->isOpen())
    {
        nameLabel.setText ({}, juce::dontSendNotification);
        groupLabel.setText ({}, juce::dontSendNotification);
        return;
    }
    const juce::String name (direction == 0 ? d->getInputChannelName (channelIndex) : d->getOutputChannelName (channelIndex));
    const int space = name.lastIndexOfChar (' ');
    nameLabel.setText (space < 0 ? name : name.substring (0, space), juce::dontSendNotification);
    groupLabel.setText (space < 0 ? name : name.substring (space + 1), juce::dontSendNotification);
    activeButton.reset();
    if (d->hasSelectableChannels())
    {
        activeButton = std::make_unique<ActiveChannelComponent> (device, direction, channelIndex);
        addAndMakeVisible (*activeButton);
    }
    resized();
}

void ChannelComponent::setLevel (float linear)
{
    const float db = linear <= 0.0f ? -60.0f : std::max (20.0f * std::log10 (linear), -60.0f);
    meter.level = 1.0f - db / -60.0f;
    meter.repaint();
}

void ChannelComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    int hPrime = h;
    if (activeButton != nullptr)
    {
        activeButton->setBounds (0, h - 32, w, 32);
        hPrime = h - 32;
    }
    const int a = w - 16, c = hPrime - 16;
    nameLabel.setBounds (8, 8, a, std::max (0, std::min (c, 18)));
    groupLabel.setBounds (8, 26, a, std::max (0, std::min (18, c - 18)));
    const int top = 8 + 36 + 4 + 4;
    meter.setBounds ((a - 6) / 2 + 8, top, 6, std::max (0, hPrime - 8 - 4 - top));
}

void ChannelComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), activeButton != nullptr ? std::max (0, getHeight() - 32) : getHeight());
}

ChannelListComponent::ChannelListComponent (int dir) : direction (dir) { startTimer (levelMilliseconds); }

ChannelListComponent::~ChannelListComponent() { stopTimer(); }

void ChannelListComponent::setDevice (std::weak_ptr<TandemlinkDevice> d)
{
    device = std::move (d);
    rebuild();
}

void ChannelListComponent::rebuild()
{
    strips.clear();
    auto d = device.lock();
    if (d == nullptr)
        return;
    title = std::make_unique<AudioConfigTitle> (direction, device);
    addAndMakeVisible (*title);
    const auto table = getChannelTable (d->productId);
    const auto& channels = direction == 1 ? table.outputs : table.inputs;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        strips.push_back (std::make_unique<ChannelComponent> (device, direction, int (i)));
        addAndMakeVisible (*strips.back());
    }
    for (auto& s : strips)
        s->update();
    if (d->hasSelectableChannels())
    {
        bitRate = std::make_unique<BitRateComponent> (device, direction);
        addAndMakeVisible (*bitRate);
    }
    else
        bitRate.reset();
    refresh();
}

void ChannelListComponent::refresh()
{
    auto d = device.lock();
    if (bitRate != nullptr && d != nullptr)
        bitRate->comboBox.setSelectedId (direction == 0 ? d->getInputBitDepth() : d->getOutputBitDepth(), juce::dontSendNotification);
    if (title != nullptr)
        title->refresh();
    for (auto& s : strips)
    {
        if (s->activeButton == nullptr)
        {
            s->meter.setEnabled (true);
            continue;
        }
        s->activeButton->refresh();
        const bool on = s->activeButton->button.getToggleState();
        s->meter.setEnabled (on);
        s->nameLabel.setColour (SmallLabel::textColourId, on ? s->channelColour : juce::Colour (0xff646464));
    }
    resized();
    repaint();
}

void ChannelListComponent::timerCallback()
{
    auto d = device.lock();
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i]->setLevel (d == nullptr ? 0.0f : direction == 1 ? d->getOutputLevel (int (i)) : d->getInputLevel (int (i)));
}

void ChannelListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    if (title != nullptr)
        title->setBounds (0, 0, w, std::min (h, 32));
    const int top = std::min (h, 32);
    const int rest = std::max (0, h - top - 20);
    int x = 16;
    if (bitRate != nullptr)
    {
        bitRate->setBounds (x + 2, top + 2, 84, std::max (0, std::min (rest, 32) - 4));
        x += 88;
    }
    for (auto& s : strips)
    {
        s->setBounds (x + 2, top + 2, 68, std::max (0, rest - 4));
        x += 72;
    }
}

void ChannelListComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), 1);
}
} // namespace zandorix

ChannelConfigTab::ChannelConfigTab()
{
    addChildComponent (inputList);
    addChildComponent (outputList);
    addChildComponent (bandwidth);
    addChildComponent (separator);
    inputList.rebuild();
    outputList.rebuild();
    inputList.setVisible (true);
    outputList.setVisible (true);
}

void ChannelConfigTab::setDevice (std::weak_ptr<TandemlinkDevice> d)
{
    device = d;
    inputList.setDevice (d);
    outputList.setDevice (d);
    bandwidth.device = d;
    bandwidth.update();
    update();
}

void ChannelConfigTab::update()
{
    inputList.rebuild();
    outputList.rebuild();
    auto d = device.lock();
    const bool open = d != nullptr && d->isOpen();
    const bool selectable = open && d->hasSelectableChannels();
    separator.setVisible (selectable);
    bandwidth.setVisible (selectable);
    inputList.setVisible (true);
    outputList.setVisible (true);
    resized();
}

void ChannelConfigTab::resized()
{
    const int w = getWidth();
    int h = getHeight();
    auto d = device.lock();
    if (d != nullptr && d->hasSelectableChannels())
    {
        separator.setBounds (0, h - 80, w, 2);
        bandwidth.setBounds (0, h - 78, w, 78);
        h -= 80;
    }
    if (d != nullptr && d->isOpen())
    {
        inputList.setBounds (0, 0, w, h / 2);
        outputList.setBounds (0, h / 2, w, h - h / 2);
    }
    else
    {
        inputList.setBounds ({});
        outputList.setBounds ({});
    }
}
