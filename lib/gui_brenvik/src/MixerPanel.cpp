/*
 * Lays out a row of mixer strips, one per track, each joining a level, a pan and two mute buttons
 * to the model. A strip listens to three objects at once: the kit holds level and pattern mute,
 * the settings hold the track mute, and the track's sound holds the pan. User changes are written
 * through the matching listener base, and model changes set the controls without notification, so
 * they are not written back. A strip reacts to the model only after setParameterIds has given it
 * its ids.
 */
#include "gui_brenvik/MixerPanel.h"

#include "PageSupport.h"
#include "brenvik_model/BrenvikDataObject.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/TrackIds.h"

namespace Brenvik
{
namespace
{
// At most `height` from the top of what remains.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    // Cuts the band off the caller's rectangle, so successive calls walk down the strip. When the
    // height runs out, the later bands are empty.
    return area.removeFromTop (juce::jmin (juce::jmax (0, height), area.getHeight()));
}

juce::Rectangle<int> centredIn (juce::Rectangle<int> band, int w, int h)
{
    // The size is limited to the band first, so the offsets below cannot be negative.
    w = juce::jlimit (0, band.getWidth(), w);
    h = juce::jlimit (0, band.getHeight(), h);
    return { band.getX() + (band.getWidth() - w) / 2, band.getY() + (band.getHeight() - h) / 2, w, h };
}

Sound& trackSound (BrenvikAudioProcessor& p, int track)
{
    // Limits the track so that an index out of range still yields a sound, which the listener base
    // needs as a valid reference during construction.
    return p.getBrenvikInterface().getKit().getSound (juce::jlimit (0, numTracks - 1, track));
}
} // namespace

BVChannelComponent::BVChannelComponent (BrenvikAudioProcessor& p, int trackIndex, const juce::String& nameText)
    : KitListener (&p, &p.getBrenvikInterface().getKit(), {}),
      SettingsListener (&p, &p.getBrenvikInterface().getSettings(), {}),
      SoundListener (&p, &trackSound (p, trackIndex), {}),
      name (nameText),
      processor (p)
{
    name.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (name);

    level.setRange (0.0, 127.0, 1.0);
    // A first reset value; setParameterIds replaces it when the kit knows a default for this
    // level.
    level.setDoubleClickReturnValue (true, (double) defaultLevel, juce::ModifierKeys::altModifier);
    level.setTooltip ("Change the volume of the track.");
    level.addListener (this);
    addAndMakeVisible (level);

    for (auto* b : { &trackMute, &patternMute })
    {
        b->addListener (this);
        // The buttons flip by themselves on a click, so buttonClicked can read the new state.
        b->setClickingTogglesState (true);
        b->setButtonText ("Mute");
        addAndMakeVisible (*b);
    }
    trackMute.setTooltip ("Toggle to mute the track pattern.");
    patternMute.setTooltip ("Toggle to mute the track pattern. Stored in Pattern.");
    patternMute.onColour = juce::Colour (patternMuteOnColour);

    pan.setRange (-64.0, 63.0, 1.0);
    pan.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    pan.setTooltip ("Change the panning of the track");
    // The colour of the hue the strip has now; later hue changes leave it.
    pan.background = hueShade (*this, hue, 3);
    pan.addListener (this);
    addAndMakeVisible (pan);

    setOpaque (true);
}

BVChannelComponent::~BVChannelComponent()
{
    level.removeListener (this);
    pan.removeListener (this);
    trackMute.removeListener (this);
    patternMute.removeListener (this);
}

void BVChannelComponent::setParameterIds (const juce::Identifier& levelToUse, const juce::Identifier& trackMuteToUse,
                                          const juce::Identifier& panToUse, const juce::Identifier& patternMuteToUse)
{
    levelId = levelToUse;
    trackMuteId = trackMuteToUse;
    panId = panToUse;
    patternMuteId = patternMuteToUse;
    // Each id goes to the base class whose object stores it. An id added to the wrong one would be
    // compared in the wrong onDataChanged and ignored.
    KitListener::addIds ({ levelId, patternMuteId });
    SettingsListener::addIds ({ trackMuteId });
    SoundListener::addIds ({ panId });
    int levelDefault = 0;
    // The default comes in stored form: 25600 >> 8 gives a level of 100.
    if (processor.getBrenvikInterface().getKit().getDefaultValue (levelId, levelDefault))
        level.setDoubleClickReturnValue (true, (double) (levelDefault >> 8), juce::ModifierKeys::altModifier);
}

void BVChannelComponent::paint (juce::Graphics& g)
{
    g.fillAll (hueShade (*this, hue, 3));
    g.setColour (juce::Colour (outlineColour));
    g.drawRect (getLocalBounds(), 1);
    const int w = getWidth();
    // True from a width of 9 on, so the separator's width of w - 8 is at least 1.
    if (w - 4 > 4)
        g.fillRect (4, 22, w - 8, 1);
}

void BVChannelComponent::resized()
{
    auto area = getLocalBounds();
    const int w = getWidth();
    // The bands down to the level take 24 + 2 + 28 + 4 + 28 + 4 + 16 + 4 = 110 pixels, and their
    // order here is their order on screen.
    name.setBounds (takeTop (area, 24));
    takeTop (area, 2);
    trackMute.setBounds (centredIn (takeTop (area, 28), w - 8, 22));
    takeTop (area, 4);
    patternMute.setBounds (centredIn (takeTop (area, 28), w - 8, 22));
    takeTop (area, 4);
    const auto panBand = takeTop (area, 16);
    pan.setBounds (nonNegative (panBand.getX() + 2, panBand.getY(), panBand.getWidth() - 4, panBand.getHeight()));
    takeTop (area, 4);
    const int levelWidth = juce::jmin (12, area.getWidth());
    const int top = juce::jmin (4, area.getHeight());
    // The level fader takes the remaining height less 4 above and 8 below. In a strip 300 high it
    // starts at 114 and is 300 - 110 - 12 = 178 high.
    level.setBounds (
        nonNegative (area.getX() + (area.getWidth() - levelWidth) / 2, area.getY() + top, levelWidth, area.getHeight() - top - 8));
}

void BVChannelComponent::sliderValueChanged (juce::Slider* s)
{
    // Both are stored in the high byte. A level of 100 becomes 25600; the pan is shifted first, so
    // -64, 0 and 63 become 0, 16384 and 32512.
    if (s == &level)
        KitListener::setValue (levelId, static_cast<int> (level.getValue()) << 8);
    else if (s == &pan)
        SoundListener::setValue (panId, (static_cast<int> (pan.getValue()) + 64) << 8);
}

void BVChannelComponent::buttonClicked (juce::Button* b)
{
    // A mute is stored as 256 or 0. Reading it back tests for more than 128, halfway between the
    // two.
    if (b == &trackMute)
        SettingsListener::setValue (trackMuteId, trackMute.getToggleState() ? 256 : 0);
    else if (b == &patternMute)
        KitListener::setValue (patternMuteId, patternMute.getToggleState() ? 256 : 0);
}

void BVChannelComponent::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    // The reverse of sliderValueChanged: the shift drops the low byte, so stored values 25600 to
    // 25855 all show as 100.
    if (id == levelId)
        level.setValue (value >> 8, juce::dontSendNotification);
    else if (id == patternMuteId)
        patternMute.setToggleState (value > 128, juce::dontSendNotification);
}

void BVChannelComponent::onDataChanged (Settings*, const juce::Identifier& id, int value)
{
    if (id == trackMuteId)
        trackMute.setToggleState (value > 128, juce::dontSendNotification);
}

void BVChannelComponent::onDataChanged (Sound*, const juce::Identifier& id, int value)
{
    if (id == panId)
        pan.setValue ((value >> 8) - 64, juce::dontSendNotification);
}

//==============================================================================
MixerPanel::MixerPanel (BrenvikAudioProcessor& p)
{
    for (int i = 0; i < numTracks; ++i)
    {
        auto strip = std::make_unique<BVChannelComponent> (p, i, juce::String (i + 1));
        addAndMakeVisible (*strip);
        // Level and mute ids differ per track because one kit and one settings object serve all
        // strips. The pan id is the same for each, since each strip has its own sound.
        strip->setParameterIds (getTrackLevelId (i), getTrackMuteId (i), Sound_AmpPan, getPatternTrackMuteId (i));
        strip->setComponentID ("MixerChannel");
        strip->level.setComponentID ("MixerLevel" + juce::String (i + 1));
        strip->setName (juce::String (i));
        // Set after construction, so paint uses the panel's hue while the pan background keeps the
        // shade taken in the strip's constructor.
        strip->HasHue::hue = hue;
        // The move comes last because strip is null afterwards.
        strips.push_back (std::move (strip));
    }
}

MixerPanel::~MixerPanel() = default;

void MixerPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);
    for (auto& strip : strips)
    {
        // Slices have a fixed width and do not stretch. Once the panel's width is used up, the
        // remaining strips get a width of 0.
        auto slice = area.removeFromLeft (juce::jmin (sliceWidth, juce::jmax (0, area.getWidth())));
        // The inset is at most half the slice, so a slice 5 pixels wide loses no more than 2 on
        // each side and its size stays non-negative.
        strip->setBounds (slice.reduced (juce::jmin (stripInset, slice.getWidth() / 2), juce::jmin (stripInset, slice.getHeight() / 2)));
    }
}
} // namespace Brenvik
