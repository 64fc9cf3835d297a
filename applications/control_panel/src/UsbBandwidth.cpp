/*
 * Shows how much USB bandwidth the chosen channels would need and lets the user apply or discard
 * them. update reads the device, has the meter recompute its units, picks a status text from the
 * meter's level and slides the status area in or out as settings and snapshot differ. Both the
 * meter's markers and that area are moved by spring animators whose callbacks write positions back
 * into these components.
 */
#include "control_panel/UsbBandwidth.h"

#include "control_panel/PanelDialogs.h"
#include "gui_machine/HouseFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// Adds the lowest bit, so 3 becomes 4 while 4 stays 4.
int roundedUpToEven (int n) { return n + (n & 1); }

int bitCount (int mask)
{
    int n = 0;
    // Each pass clears the lowest set bit, so mask 1011 in binary takes three passes. Working
    // unsigned keeps the subtraction well defined even for a mask with the top bit set.
    for (auto m = uint32_t (mask); m != 0; m &= m - 1)
        ++n;
    return n;
}

juce::Font houseFont (const char* face, float height) { return juce::Font (getHouseTypeface (face)).withHeight (height); }

// Indexed by colour id minus backgroundColourId, so the order here must follow the order of the
// ids.
const juce::Colour defaultColours[] = { juce::Colour (0xff1e1e1e), juce::Colour (0xff2b2b2b), juce::Colour (0xfff0f0f0),
                                        juce::Colour (0xffdf585e), juce::Colour (0xffd7d7d7), juce::Colour (0xff787878) };
} // namespace

BandwidthMeter::BandwidthMeter()
{
    setTooltip ("Theoretical bandwidth use. With 16-bit quality, you can have max 8 channels per direction or max 10 in total. With "
                "24-bit quality you can have max 6 channels per direction or max 6 in total.");
}

juce::Colour BandwidthMeter::colourFor (int id) const
{
    // A colour set on the meter or its look and feel wins over the built-in table. The table has
    // six entries, so an id beyond them must not be passed in.
    if (isColourSpecified (id) || getLookAndFeel().isColourSpecified (id))
        return findColour (id);
    return defaultColours[id - backgroundColourId];
}

void BandwidthMeter::computeUnits()
{
    // Used counts the bytes of the enabled channels, while units round the channel count up to
    // even. Three 24-bit inputs use 9 but take up 12 units, and the limits are checked against the
    // 12.
    inputUsed = inputChannels * inputBytes;
    outputUsed = outputChannels * outputBytes;
    inputUnits = inputBytes * roundedUpToEven (inputChannels);
    outputUnits = outputBytes * roundedUpToEven (outputChannels);
}

int BandwidthMeter::inputEnd() const { return std::min (inputLimit, inputUnits); }
// Slots are laid out with inputs first and outputs straight after. Each direction is cut at its
// own limit, and the sum at the total limit, so the end stays inside the bar when too many
// channels are enabled.
int BandwidthMeter::outputEnd() const { return std::min (totalLimit, inputEnd() + std::min (outputLimit, outputUnits)); }

void BandwidthMeter::resized()
{
    // Each slot takes slotWidth plus one pixel of gap, and the same pitch is used for painting and
    // for the markers.
    slotWidth = getWidth() / slotCount - 1;
    computeUnits();
    auto move = [this] (SpringMassAnimator& animator, float& marker, int end)
    {
        // With slotWidth 9 and end 12 the marker heads for 121, just past slot 11, which covers
        // 111 to 119. The current position is passed by value, so a run cut short by a new one
        // continues from where it was.
        animator.animate (marker, float (end * (slotWidth + 1) + 1), new Mass (12.0f), new Spring (3.0f, 7.5f),
                          [this, &marker] (float v)
                          {
                              marker = v;
                              repaint();
                          });
    };
    move (inputAnimator, inputMarker, inputEnd());
    move (outputAnimator, outputMarker, outputEnd());
}

int BandwidthMeter::getLevel() const
{
    const int total = inputUnits + outputUnits;
    if (total > totalLimit || inputUnits > inputLimit || outputUnits > outputLimit)
        return 3;
    // Below the limits, 19 units is where the warning level starts: three 24-bit inputs take 12
    // and three 16-bit outputs take 8, which makes 20 and gives level 1.
    return total >= 19 ? 1 : 0;
}

int BandwidthMeter::slotColourId (int i) const
{
    const int inEnd = inputEnd(), outEnd = outputEnd();
    // Checked first, so the last slot signals an exceeded total whatever would otherwise be drawn
    // there.
    if (i == slotCount - 1 && inputUnits + outputUnits > totalLimit)
        return overLimitColourId;
    // Slots between the used bytes and the rounded-up units are drawn as free, although they count
    // towards the limits.
    if (i < inEnd)
        return i < std::min (inputLimit, inputUsed) ? slotUsedColourId : slotFreeColourId;
    if (i < outEnd)
        return i < inEnd + std::min (outputLimit, outputUsed) ? slotUsedColourId : slotFreeColourId;
    return slotFreeColourId;
}

void BandwidthMeter::paint (juce::Graphics& g)
{
    g.fillAll (colourFor (backgroundColourId));
    juce::Graphics::ScopedSaveState outer (g);
    g.setOrigin (0, 4);
    for (int i = 0; i < slotCount; ++i)
    {
        g.setColour (colourFor (slotColourId (i)));
        g.fillRect (i * (slotWidth + 1) + 1, 4, slotWidth, 4);
    }
    juce::Graphics::ScopedSaveState inner (g);
    // Origins add up: this one is 18 pixels below the component's top, and the marker's tip
    // reaches 4 pixels above it towards the slots.
    g.setOrigin (0, 14);
    auto marker = [&] (float m, bool over, int boxWidth, const juce::String& text)
    {
        g.setColour (colourFor (over ? overLimitColourId : markerBoxColourId));
        // The box lies to the left of the marker position, with its right edge one pixel short of
        // it, in line with the triangle's tip.
        const juce::Rectangle<float> box (m - float (boxWidth + 1), 0.0f, float (boxWidth), 20.0f);
        g.fillRect (box);
        juce::Path triangle;
        triangle.addTriangle (m - 1.0f, -4.0f, m - 9.0f, 8.0f, m - 1.0f, 8.0f);
        g.fillPath (triangle);
        g.setColour (colourFor (markerTextColourId));
        g.setFont (houseFont ("Grotesk Text 55", 12.0f));
        g.drawText (text, box, juce::Justification::centred, false);
    };
    // The second number is the per-direction channel maximum, 8 at two bytes per sample and 6 at
    // three. A direction without channels has no marker.
    if (inputUnits > 0)
        marker (inputMarker, inputUnits > inputLimit, 70, juce::String::formatted ("Inputs: %d/%d", inputChannels, inputBytes < 3 ? 8 : 6));
    if (outputUnits > 0)
        marker (outputMarker, outputUnits > outputLimit, 80,
                juce::String::formatted ("Outputs: %d/%d", outputChannels, outputBytes < 3 ? 8 : 6));
}

UsbBandwidth::UsbBandwidth (std::weak_ptr<TandemlinkDevice> d) : device (std::move (d))
{
    titleLabel.setFont (houseFont ("Grotesk Text 75", 10.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (SmallLabel::textColourId, juce::Colour (0xffa0a0a0));
    statusLed.backgroundColour = juce::Colour (0xff1e1e1e);
    statusLed.setState (1);
    statusLabel.setFont (houseFont ("Grotesk Text 55", 12.0f));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    applyButton.setConnectedEdges (15);
    applyButton.setTooltip ("Apply the changes made to the channel configuration of the active device.");
    discardButton.setConnectedEdges (15);
    discardButton.setTooltip ("Discard the changes made to the channel configuration of the active device.");
    applyButton.addListener (this);
    discardButton.addListener (this);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &titleLabel, &statusLed, &statusLabel, &meter, &applyButton, &discardButton })
        addAndMakeVisible (c);
}

UsbBandwidth::~UsbBandwidth()
{
    // Stops the timer alone; stop() would also run the callbacks, which move and hide child
    // components.
    slider.stopTimer();
    applyButton.removeListener (this);
    discardButton.removeListener (this);
}

void UsbBandwidth::update()
{
    auto d = device.lock();
    // A device that is gone or closed leaves the last display as it was.
    if (d == nullptr || !d->isOpen())
        return;
    // Bits become bytes per sample: 24 gives 3 and 16 gives 2.
    meter.inputBytes = d->getInputBitDepth() / 8;
    meter.outputBytes = d->getOutputBitDepth() / 8;
    meter.inputChannels = bitCount (d->getInputConfig());
    meter.outputChannels = bitCount (d->getOutputConfig());
    // Called directly because the channels can change while the size does not. It recomputes the
    // units that getLevel reads below.
    meter.resized();
    meter.repaint();

    const bool pending =
        d->settings != d->snapshot && (!d->settings.isValid() || !d->snapshot.isValid() || !d->settings.isEquivalentTo (d->snapshot));

    switch (meter.getLevel())
    {
        case 3:
            statusLed.setState (4);
            statusLabel.setText (
                "Too many channels! This bandwidth cannot be allocated on any configurations! Please disable some channels.",
                juce::dontSendNotification);
            break;
        case 1:
            statusLed.setState (2);
            statusLabel.setText ("This may fail on certain systems! Press APPLY to try and enable it, but it may not be successful.",
                                 juce::dontSendNotification);
            break;
        default:
            statusLed.setState (1);
            statusLabel.setText ("This configuration should work on most systems. Press APPLY to enable it.", juce::dontSendNotification);
            break;
    }

    // Taken from the laid-out position, not from the label itself, which moves during a slide.
    const float x0 = float (statusBounds.getX());
    if (pending && !statusLabel.isVisible())
    {
        for (juce::Component* c : std::initializer_list<juce::Component*> { &statusLed, &statusLabel, &applyButton, &discardButton })
            c->setVisible (true);
        areaShown = true;
        // Made visible before the slide starts, so the area is seen coming in from the right.
        slider.animate (x0 + slideDistance, x0, new Mass (12.0f), new Spring (2.5f, 7.5f), [this] (float v) { placeArea (v); });
    }
    else if (!pending && statusLabel.isVisible())
    {
        areaShown = false;
        slider.animate (
            x0, x0 + slideDistance, new Mass (12.0f), new Spring (2.5f, 7.5f), [this] (float v) { placeArea (v); },
            [this]
            {
                for (juce::Component* c :
                     std::initializer_list<juce::Component*> { &statusLed, &statusLabel, &applyButton, &discardButton })
                    c->setVisible (false);
            });
    }
}

void UsbBandwidth::placeArea (float v)
{
    const int x = juce::roundToInt (v);
    statusLabel.setTopLeftPosition (x, statusLabel.getY());
    statusLed.setTopLeftPosition (x - 20, statusLed.getY());
    applyButton.setTopLeftPosition (x - 168, applyButton.getY());
    discardButton.setTopLeftPosition (x - 100, discardButton.getY());
    // The meter widens by as much as the area has moved right: laid out at 500 and with the area
    // 30 pixels out, it becomes 530. The lower bound of 0 covers a spring that overshoots to the
    // left.
    const int width = std::max (0, juce::roundToInt (v - float (statusBounds.getX()) + float (meterBounds.getWidth())));
    meter.setBounds (meter.getX(), meter.getY(), width, meter.getHeight());
    repaint();
}

void UsbBandwidth::buttonClicked (juce::Button* button)
{
    // The locked pointer keeps the device alive through this method, including while a modal
    // dialog is open.
    auto d = device.lock();
    if (d == nullptr || !d->isOpen())
        return;
    if (button == &applyButton)
    {
        juce::String message;
        // Validation comes first, so an invalid configuration is never written to the device.
        if (!d->validateChannelConfig (message))
            control_panel::showMessageDialog ("Configuration not valid", message);
        else if (!d->writeChannelConfig())
            control_panel::showMessageDialog (
                "Could not apply configuration",
                "Your channel configuration could not be applied on this system. The required USB bandwidth could not be allocated.\n\n"
                "Try to reduce the number of channels, or unplug other USB devices from the hub into which your Tandemlink device is "
                "plugged.\n\nIf you have multiple Tandemlink devices, you should consider using a MTT-enabled USB Hub.");
    }
    else if (button == &discardButton)
        d->reload();
}

void UsbBandwidth::resized()
{
    // A slide started before this layout would place the area from the old bounds: it ends first,
    // and the area is put where the slide was going in the new layout.
    if (slider.isTimerRunning())
        slider.stop();
    const int w = getWidth(), h = getHeight();
    titleLabel.setBounds (20, 6, w - 20, std::min (h, 24));
    const int rest = h - 24;
    statusLed.setBounds (w - 240, statusLed.state == 1 ? 11 : 4, 10, rest);
    statusLabel.setBounds (w - 226, 10, 226, rest);
    // These bounds and meterBounds are the resting layout that placeArea measures from, so both
    // are stored before it moves anything.
    statusBounds = statusLabel.getBounds();
    const int buttonY = 11 + (rest - 24) / 2;
    applyButton.setBounds (w - 320, buttonY, 64, 24);
    discardButton.setBounds (w - 382, buttonY, 64, 24);
    meter.setBounds (20, 28, std::max (w - 424, 0), std::max (h - 40, 0));
    meterBounds = meter.getBounds();
    if (!areaShown)
        placeArea (float (statusBounds.getX() + slideDistance));
}
