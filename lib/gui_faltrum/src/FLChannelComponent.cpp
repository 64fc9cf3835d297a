/*
 * Builds three kinds of mixer strip, for a track, an effect and an input, each tying sliders and
 * buttons to stored parameters. User moves arrive in sliderValueChanged or buttonClicked and are
 * written with setValue; stored changes arrive in onDataChanged and move the widgets without a
 * notification, so they are not written back again. A strip starts with no parameters and needs
 * its ids set before it follows or writes data. Shared helpers set up the widgets, convert between
 * slider units and stored values, and clamp the layout.
 */
#include "gui_faltrum/FLChannelComponent.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
const char* const volumeTooltip = "Change the volume of the track.";

/** A rectangle of the strip, its height clamped to what is left below y and no size negative. */
juce::Rectangle<int> clampedIn (const juce::Component& strip, int x, int y, int w, int h)
{
    // A strip that is too short gives empty rectangles, not negative ones. With a height of 100, a
    // volume slider asked for at y 114 and height -22 ends up at y 100 with height 0.
    const int H = strip.getHeight();
    y = juce::jmin (y, juce::jmax (0, H));
    return { x, y, juce::jmax (0, w), juce::jlimit (0, juce::jmax (0, H - y), h) };
}

void setUpName (juce::Component& owner, SmallLabel& label, const juce::String& name)
{
    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    owner.addAndMakeVisible (label);
}

void setUpVolume (juce::Component& owner, FLVolumeSlider& volume, juce::Slider::Listener* listener)
{
    volume.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    volume.setTooltip (volumeTooltip);
    volume.addListener (listener);
    owner.addAndMakeVisible (volume);
}

void setUpPan (juce::Component& owner, PanSlider& pan, juce::Slider::Listener* listener)
{
    // The wheel is left to whatever lies behind, so scrolling over the strip does not shift the
    // pan.
    pan.setScrollWheelEnabled (false);
    pan.addListener (listener);
    owner.addAndMakeVisible (pan);
}

// Stored values count in 1/256 of a slider unit, and the fraction is dropped: 25700 gives 100.
int unitsOf (int deviceValue) { return deviceValue >> 8; }
// The cast comes before the shift, so a fractional slider value is cut to a whole unit first:
// 100.7 gives 25600.
int deviceOf (double units) { return (int) units << 8; }
} // namespace

void paintMixerStripBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0x54333333));
    g.fillRect (0, 0, width, height);
    // The line is inset by 6 pixels on both sides, so a strip of 12 pixels or less has no room for
    // it.
    if (width > 12)
    {
        g.setColour (juce::Colour (0x54444f4d));
        g.fillRect (6, 22, width - 12, 1);
    }
}

//==============================================================================
FLChannelComponent::FLChannelComponent (FaltrumAudioProcessor& p, int trackIndex, const juce::String& name)
    : MachineDataObject::Listener<int, Kit> (&p, &p.getKit(), {}),
      MachineDataObject::Listener<int, Settings> (&p, &p.getSettings(), {}),
      MachineDataObject::Listener<int, Sound> (&p, &p.getKit().getSound (juce::jlimit (0, 3, trackIndex)), {}),
      processor (p),
      track (juce::jlimit (0, 3, trackIndex))
{
    // The track number is clamped twice in the initialisers, because the base classes are built
    // before the track member and cannot read it.
    setUpName (*this, nameLabel, name);
    setUpVolume (*this, volume, this);

    globalMute.setButtonText ("Mute");
    globalMute.setTooltip ("Toggle to mute the track pattern. Global. Stays when you change pattern.");
    patternMute.setButtonText ("Mute");
    patternMute.onColour = juce::Colour (patternMuteColour);
    patternMute.setTooltip ("Toggle to mute the track pattern. Stored as a part of the pattern.");
    for (auto* b : { &globalMute, &patternMute })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    setUpPan (*this, pan, this);
}

FLChannelComponent::~FLChannelComponent()
{
    // The widgets hold a plain pointer to this strip, so it is taken off their lists before they
    // are destroyed.
    volume.removeListener (this);
    pan.removeListener (this);
    globalMute.removeListener (this);
    patternMute.removeListener (this);
}

void FLChannelComponent::setParameterIds (const juce::Identifier& level, const juce::Identifier& global, const juce::Identifier& pattern)
{
    levelId = level;
    globalMuteId = global;
    patternMuteId = pattern;
    panId = Sound_AmpPan;

    // Defaults and the pattern mute are read straight from the kit here, while later changes come
    // through the listeners registered below.
    auto& kit = processor.getKit();
    int v = 0;
    // A double click or an alt click returns the fader to this default, given in slider units. If
    // the kit has no default, the slider keeps the one it had.
    if (kit.getDefaultValue (levelId, v))
        volume.setDoubleClickReturnValue (true, unitsOf (v), juce::ModifierKeys::altModifier);
    if (kit.getValue (patternMuteId, v))
        patternMute.setToggleState (v > 128, juce::dontSendNotification);

    // Each id goes to the base that watches its object: level and pattern mute live in the kit,
    // global mute in the settings, pan in the sound. The bases share their method names, so the
    // calls must name the one they mean.
    MachineDataObject::Listener<int, Kit>::addIds ({ levelId, patternMuteId });
    MachineDataObject::Listener<int, Settings>::addIds ({ globalMuteId });
    MachineDataObject::Listener<int, Sound>::addIds ({ panId });
}

void FLChannelComponent::setHue (int newHue)
{
    hue = newHue;
    volume.setHue (newHue);
}

void FLChannelComponent::onDataChanged (Kit*, const juce::Identifier& id, int x)
{
    // The three overloads differ in the type of their first argument, which tells the object that
    // changed.
    if (id == levelId)
        volume.setValue (unitsOf (x), juce::dontSendNotification);
    else if (id == patternMuteId)
        patternMute.setToggleState (x > 128, juce::dontSendNotification);
}

void FLChannelComponent::onDataChanged (Settings*, const juce::Identifier& id, int x)
{
    // Mutes are written as 0 or 256, and the threshold lies halfway: 128 still reads as off, 129
    // as on.
    if (id == globalMuteId)
        globalMute.setToggleState (x > 128, juce::dontSendNotification);
}

void FLChannelComponent::onDataChanged (Sound*, const juce::Identifier& id, int x)
{
    // The stored pan runs from 0 upwards and the slider is centred on 0, so 16384 becomes 64 units
    // and then 0.
    if (id == panId)
        pan.setValue (unitsOf (x) - 64, juce::dontSendNotification);
}

void FLChannelComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &volume)
        MachineDataObject::Listener<int, Kit>::setValue (levelId, deviceOf (volume.getValue()));
    else if (s == &pan)
        MachineDataObject::Listener<int, Sound>::setValue (panId, ((int) pan.getValue() + 64) << 8);
}

void FLChannelComponent::buttonClicked (juce::Button* b)
{
    // The toggle state is read after the click has changed it, so it is already the new one.
    if (b == &globalMute)
        MachineDataObject::Listener<int, Settings>::setValue (globalMuteId, globalMute.getToggleState() ? 256 : 0);
    else if (b == &patternMute)
        MachineDataObject::Listener<int, Kit>::setValue (patternMuteId, patternMute.getToggleState() ? 256 : 0);
}

void FLChannelComponent::paint (juce::Graphics& g) { paintMixerStripBackground (g, getWidth(), getHeight()); }

void FLChannelComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    nameLabel.setBounds (clampedIn (*this, 0, 0, W, 24));
    globalMute.setBounds (clampedIn (*this, 4, 29, W - 8, 22));
    patternMute.setBounds (clampedIn (*this, 4, 61, W - 8, 22));
    pan.setBounds (clampedIn (*this, 2, 90, W - 4, 16));
    // The slider starts at 114 and H - 122 leaves 8 pixels free below it. It is centred by
    // splitting the width left over beside its 28 pixels.
    volume.setBounds (clampedIn (*this, (W - 28) / 2, 114, 28, H - 122));
}

//==============================================================================
FLFXChannelComponent::FLFXChannelComponent (FaltrumAudioProcessor& p, const juce::String& name)
    : MachineDataObject::Listener<int, Fx> (&p, &p.getKit().getFx(), {}), processor (p)
{
    setUpName (*this, nameLabel, name);
    setUpVolume (*this, volume, this);
}

FLFXChannelComponent::~FLFXChannelComponent() { volume.removeListener (this); }

void FLFXChannelComponent::setParameterId (const juce::Identifier& id)
{
    volumeId = id;
    int v = 0;
    // The ids may not be known to the effects object; then the slider's own reset value stays in
    // place.
    if (processor.getKit().getFx().getDefaultValue (volumeId, v))
        volume.setDoubleClickReturnValue (true, unitsOf (v), juce::ModifierKeys::altModifier);
    addIds ({ volumeId });
}

void FLFXChannelComponent::setHue (int newHue)
{
    hue = newHue;
    volume.setHue (newHue);
}

void FLFXChannelComponent::onDataChanged (Fx*, const juce::Identifier& id, int x)
{
    if (id == volumeId)
        volume.setValue (unitsOf (x), juce::dontSendNotification);
}

void FLFXChannelComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &volume)
        setValue (volumeId, deviceOf (volume.getValue()));
}

void FLFXChannelComponent::paint (juce::Graphics& g) { paintMixerStripBackground (g, getWidth(), getHeight()); }

void FLFXChannelComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    nameLabel.setBounds (clampedIn (*this, 0, 0, W, 24));
    // Without mutes and pan the slider can start higher, at 86, again ending 8 pixels above the
    // bottom.
    volume.setBounds (clampedIn (*this, (W - 28) / 2, 86, 28, H - 94));
}

//==============================================================================
FLInputChannelComponent::FLInputChannelComponent (FaltrumAudioProcessor& p, const juce::String& name)
    : MachineDataObject::Listener<int, Fx> (&p, &p.getKit().getFx(), {}), processor (p)
{
    setUpName (*this, nameLabel, name);
    setUpPan (*this, pan, this);
    setUpVolume (*this, volume, this);
}

FLInputChannelComponent::~FLInputChannelComponent()
{
    volume.removeListener (this);
    pan.removeListener (this);
}

void FLInputChannelComponent::setParameterIds (const juce::Identifier& level, const juce::Identifier& panIdentifier)
{
    levelId = level;
    panId = panIdentifier;
    int v = 0;
    // Unlike on the other strips, the input level is passed on unshifted, so this slider works in
    // stored units: a default of 25600 stays 25600.
    if (processor.getKit().getFx().getDefaultValue (levelId, v))
        volume.setDoubleClickReturnValue (true, v, juce::ModifierKeys::altModifier);
    addIds ({ levelId, panId });
}

void FLInputChannelComponent::setHue (int newHue)
{
    hue = newHue;
    volume.setHue (newHue);
}

void FLInputChannelComponent::onDataChanged (Fx*, const juce::Identifier& id, int x)
{
    // Level and pan use different scales here: the level is taken as it is, the pan is shifted and
    // centred.
    if (id == levelId)
        volume.setValue (x, juce::dontSendNotification);
    else if (id == panId)
        pan.setValue (unitsOf (x) - 64, juce::dontSendNotification);
}

void FLInputChannelComponent::sliderValueChanged (juce::Slider* s)
{
    // The level keeps its low byte, so steps finer than 1/256 of the range survive. The pan is
    // rounded to whole units.
    if (s == &volume)
        setValue (levelId, (int) volume.getValue());
    else if (s == &pan)
        setValue (panId, ((int) pan.getValue() + 64) << 8);
}

void FLInputChannelComponent::paint (juce::Graphics& g) { paintMixerStripBackground (g, getWidth(), getHeight()); }

void FLInputChannelComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    nameLabel.setBounds (clampedIn (*this, 0, 0, W, 24));
    pan.setBounds (clampedIn (*this, 2, 58, W - 4, 16));
    // This slider is 32 pixels wide, 4 more than on the other strips, and ends 8 pixels above the
    // bottom.
    volume.setBounds (clampedIn (*this, (W - 32) / 2, 82, 32, H - 90));
}

} // namespace Faltrum
