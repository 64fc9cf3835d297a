/*
 * Shows twelve track strips and one effects strip, keeping their sliders and buttons in step with
 * the data model. A track strip listens to three objects: the Kit for level, the settings for mute
 * and solo, and the track's Sound for pan. Changes arriving from them move the controls without
 * notification, while user actions are scaled and written through the matching listener. The
 * strips have to be given their identifiers after construction, since their listeners start with
 * none.
 */
#include "gui_korrim/MixerPanel.h"

#include "gui_korrim/VoiceIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
constexpr juce::uint32 stripBackground = 0xff1e1e1e;

// Takes at most `height` from the top of what remains.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); }

// Fills the whole area first, which the strips must do because they declare themselves opaque.
void paintStrip (juce::Graphics& g, juce::Component& c)
{
    g.fillAll (juce::Colour (stripBackground));
    g.setColour (juce::Colour (0xff787878));
    g.drawRect (c.getLocalBounds(), 1);
    if (c.getWidth() - 4 > 4)
        g.fillRect (4, 22, c.getWidth() - 8, 1);
}

// Name, mute and solo rows and the pan slider; returns the area left for the level slider.
juce::Rectangle<int> layoutHeads (juce::Rectangle<int> area, juce::Component& name, juce::Component* mute, juce::Component* solo,
                                  juce::Component* pan)
{
    name.setBounds (takeTop (area, 24));
    takeTop (area, 2);
    // A missing button still uses up its 28 pixel row, and a missing pan slider its 16. The
    // effects strip passes null for all three, and its level slider still lines up with those of
    // the tracks. The head takes 108 pixels and the bottom margin 8, so a strip 300 high leaves
    // 184 for the level.
    for (auto* button : { mute, solo })
    {
        const auto row = takeTop (area, 28);
        if (button != nullptr)
            button->setBounds (row.withSizeKeepingCentre (juce::jmin (22, row.getWidth()), juce::jmin (22, row.getHeight())));
    }
    takeTop (area, 2);
    const auto panRow = takeTop (area, 16);
    if (pan != nullptr)
        pan->setBounds (panRow.getX() + 2, panRow.getY(), juce::jmax (0, panRow.getWidth() - 4), panRow.getHeight());
    takeTop (area, 4);
    takeTop (area, 4);
    return area.withTrimmedBottom (juce::jmin (8, area.getHeight()));
}

// Centres a slider at most 12 pixels wide: in a strip 40 wide it starts 14 pixels in.
void placeLevel (juce::Slider& level, juce::Rectangle<int> area)
{
    const int w = juce::jmin (12, area.getWidth());
    level.setBounds (area.getX() + (area.getWidth() - w) / 2, area.getY(), w, area.getHeight());
}

} // namespace

//==============================================================================
MixerPanel::SoloButton::SoloButton() : juce::Button ("S")
{
    setButtonText ("S");
    setOpaque (true);
    // The button flips its own state before listeners are called, so buttonClicked() reads the new
    // state.
    setClickingTogglesState (true);
}

void MixerPanel::SoloButton::paintButton (juce::Graphics& g, bool, bool) { paintMixerToggle (g, *this, juce::Colour (0xffeb9f6a)); }

//==============================================================================
template <typename Obj>
MixerPanel::MixerChannelComponent::Forward<Obj>::Forward (KorrimAudioProcessor& p, Obj* o, MixerChannelComponent& s)
    : MachineDataObject::Listener<int, Obj> (&p, o, {}), strip (s)
{
}

// The track is clamped to 0 to 11 both for the name and for the Sound, so an out-of-range number
// falls back to the nearest track. The listeners keep a reference to this strip, so the strip must
// outlive them, which holds because they are its members.
MixerPanel::MixerChannelComponent::MixerChannelComponent (KorrimAudioProcessor& p, int track)
    : name (getTrackName (juce::jlimit (0, 11, track))),
      kitListener (p, &p.getKorrimInterface().getKit(), *this),
      settingsListener (p, &p.getKorrimInterface().getSettings(), *this),
      soundListener (p, &p.getKorrimInterface().getKit().getSound (juce::jlimit (0, 11, track)), *this)
{
    setOpaque (true);
    name.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (name);
    level.addListener (this);
    level.setTooltip ("Change the volume of the track.");
    addAndMakeVisible (level);
    mute.addListener (this);
    mute.setTooltip ("Toggle to mute this track.");
    addAndMakeVisible (mute);
    solo.addListener (this);
    solo.setTooltip ("Toggle to solo this track (overrides mute).");
    addAndMakeVisible (solo);
    pan.addListener (this);
    pan.background = juce::Colour (stripBackground);
    addAndMakeVisible (pan);
}

MixerPanel::MixerChannelComponent::~MixerChannelComponent()
{
    level.removeListener (this);
    pan.removeListener (this);
    mute.removeListener (this);
    solo.removeListener (this);
}

// Each identifier goes to the listener attached to the object that holds that value. Registering
// one with another listener would watch the wrong object.
void MixerPanel::MixerChannelComponent::setParameterIds (const juce::Identifier& levelToUse, const juce::Identifier& muteToUse,
                                                         const juce::Identifier& soloToUse, const juce::Identifier& panToUse)
{
    levelId = levelToUse;
    muteId = muteToUse;
    soloId = soloToUse;
    panId = panToUse;
    kitListener.addIds ({ levelId });
    settingsListener.addIds ({ muteId, soloId });
    soundListener.addIds ({ panId });
}

void MixerPanel::MixerChannelComponent::paint (juce::Graphics& g) { paintStrip (g, *this); }

void MixerPanel::MixerChannelComponent::resized() { placeLevel (level, layoutHeads (getLocalBounds(), name, &mute, &solo, &pan)); }

// Values are stored with 8 fractional bits, so the whole slider value is shifted up: level 100
// becomes 25600. Pan is centred on 0 on screen but stored with an offset of 64, so 0 becomes 16384
// and -64 becomes 0.
void MixerPanel::MixerChannelComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &level)
        kitListener.setValue (levelId, static_cast<int> (level.getValue()) << 8);
    else if (s == &pan)
        soundListener.setValue (panId, (static_cast<int> (pan.getValue()) + 64) << 8);
}

// On is written as 256, which is 1 in the same scaled form, and off as 0. onDataChanged() reads
// anything above 128 as on.
void MixerPanel::MixerChannelComponent::buttonClicked (juce::Button* b)
{
    if (b == &mute)
        settingsListener.setValue (muteId, mute.getToggleState() ? 256 : 0);
    else if (b == &solo)
        settingsListener.setValue (soloId, solo.getToggleState() ? 256 : 0);
}

// Reverses the scaling of sliderValueChanged(): 25600 gives level 100 and 16384 gives pan 0.
// Notifications are suppressed so that an incoming value is not written straight back.
void MixerPanel::MixerChannelComponent::onDataChanged (const juce::Identifier& id, int value)
{
    // Each listener watches only its own identifiers, so the identifier alone tells them apart.
    if (id == levelId)
        level.setValue (value >> 8, juce::dontSendNotification);
    else if (id == panId)
        pan.setValue ((value >> 8) - 64, juce::dontSendNotification);
    else if (id == muteId)
        mute.setToggleState (value > 128, juce::dontSendNotification);
    else if (id == soloId)
        solo.setToggleState (value > 128, juce::dontSendNotification);
}

//==============================================================================
MixerPanel::FxChannelComponent::Forward::Forward (KorrimAudioProcessor& p, FxChannelComponent& s)
    : KitListener (&p, &p.getKorrimInterface().getKit(), {}), strip (s)
{
}

void MixerPanel::FxChannelComponent::Forward::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    // The same scale as in the track strips: the low 8 bits are dropped for display.
    if (id == strip.levelId)
        strip.level.setValue (value >> 8, juce::dontSendNotification);
}

MixerPanel::FxChannelComponent::FxChannelComponent (KorrimAudioProcessor& p, int index)
    : name (getTrackName (index)), kitListener (p, *this)
{
    setOpaque (true);
    name.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (name);
    level.addListener (this);
    level.setTooltip ("Change the volume of the track.");
    addAndMakeVisible (level);
}

MixerPanel::FxChannelComponent::~FxChannelComponent() { level.removeListener (this); }

void MixerPanel::FxChannelComponent::setParameterId (const juce::Identifier& levelToUse)
{
    levelId = levelToUse;
    kitListener.addIds ({ levelId });
}

void MixerPanel::FxChannelComponent::paint (juce::Graphics& g) { paintStrip (g, *this); }

// The null pointers stand for the controls this strip lacks; their rows stay reserved.
void MixerPanel::FxChannelComponent::resized() { placeLevel (level, layoutHeads (getLocalBounds(), name, nullptr, nullptr, nullptr)); }

void MixerPanel::FxChannelComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &level)
        kitListener.setValue (levelId, static_cast<int> (level.getValue()) << 8);
}

//==============================================================================
MixerPanel::MixerPanel (KorrimAudioProcessor& p)
{
    for (int i = 0; i < 12; ++i)
    {
        strips[(size_t) i] = std::make_unique<MixerChannelComponent> (p, i);
        addAndMakeVisible (*strips[(size_t) i]);
        // Level, mute and solo use a separate identifier per track because the tracks share one
        // Kit and one settings object. Pan uses the same identifier throughout, since each strip
        // listens to its own Sound.
        strips[(size_t) i]->setParameterIds (getTrackLevelId (i), getTrackMuteId ((std::uint64_t) i), getTrackSoloId ((std::uint64_t) i),
                                             Sound_AmpPan);
    }
    // Index 12 follows the twelve tracks, 0 to 11.
    fxStrip = std::make_unique<FxChannelComponent> (p, 12);
    addAndMakeVisible (*fxStrip);
    fxStrip->setParameterId (getTrackLevelId (12));
}

MixerPanel::~MixerPanel() = default;

void MixerPanel::resized()
{
    auto area = getLocalBounds().reduced (juce::jmin (8, getWidth() / 2), juce::jmin (8, getHeight() / 2));
    const int stripHeight = juce::jmax (0, area.getHeight() - 4);
    // Leaves 2 pixels on each side of a strip. The fixed top of 10 is the 8 pixel margin plus 2: a
    // panel 300 high gives strips 280 high, ending 10 pixels above the bottom.
    auto place = [&] (juce::Component& c, juce::Rectangle<int> cell)
    { c.setBounds (cell.getX() + 2, 10, juce::jmax (0, cell.getWidth() - 4), stripHeight); };
    for (auto& s : strips)
        place (*s, area.removeFromLeft (juce::jmin (cellWidth, area.getWidth())));
    // Taken from the right edge, so a wide panel has its spare room between track 12 and the
    // effects strip. In a narrow panel this strip gets only what the tracks left over, possibly
    // nothing.
    place (*fxStrip, area.removeFromRight (juce::jmin (cellWidth, area.getWidth())));
}
} // namespace Korrim
