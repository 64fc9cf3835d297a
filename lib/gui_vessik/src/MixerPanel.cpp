#include "gui_vessik/MixerPanel.h"

#include "gui_vessik/KitIds.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int fxStrip = 4;
constexpr int slotWidth = 62;
} // namespace

template <typename Obj>
FourChannelComponent::Forward<Obj>::Forward (VessikAudioProcessor& p, Obj* o, FourChannelComponent& s)
    : MachineDataObject::Listener<int, Obj> (&p, o, {}), strip (s)
{
}

FourChannelComponent::FourChannelComponent (VessikAudioProcessor& p, int track)
    : kitListener (p, &p.getVessikInterface().getKit(), *this),
      settingsListener (p, &p.getVessikInterface().getSettings(), *this),
      soundListener (p, &p.getVessikInterface().getKit().getSound (juce::jlimit (0, numSoundTracks - 1, track)), *this)
{
    name.setText (getTrackName (track), juce::dontSendNotification);
    name.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (name);

    level.setSliderStyle (juce::Slider::LinearVertical);
    level.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    level.setRange (0.0, 127.0, 1.0);
    level.setDoubleClickReturnValue (true, 100.0);
    level.setOpaque (true);
    level.setTooltip ("Change the volume of the track.");
    level.addListener (this);
    addAndMakeVisible (level);

    mute.setButtonText ("M");
    mute.onColour = juce::Colour (0xffdf575e);
    mute.setOpaque (true);
    mute.setClickingTogglesState (true);
    mute.setTooltip ("Toggle to mute this track.");
    mute.addListener (this);
    addAndMakeVisible (mute);

    pan.setSliderStyle (juce::Slider::LinearHorizontal);
    pan.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    pan.background = juce::Colour (0xff252525);
    pan.setRange (-64.0, 63.0, 1.0);
    pan.setDoubleClickReturnValue (true, 0.0);
    pan.setOpaque (true);
    pan.addListener (this);
    addAndMakeVisible (pan);
}

FourChannelComponent::~FourChannelComponent()
{
    level.removeListener (this);
    pan.removeListener (this);
    mute.removeListener (this);
}

void FourChannelComponent::setParameterIds (const juce::Identifier& levelIdToUse, const juce::Identifier& muteIdToUse,
                                            const juce::Identifier& panIdToUse)
{
    levelId = levelIdToUse;
    muteId = muteIdToUse;
    panId = panIdToUse;
    if (!levelId.isNull())
        kitListener.addIds ({ levelId });
    if (!muteId.isNull())
        settingsListener.addIds ({ muteId });
    if (!panId.isNull())
        soundListener.addIds ({ panId });
}

void FourChannelComponent::onDataChanged (const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    if (id == levelId)
        level.setValue (value >> 8, juce::dontSendNotification);
    else if (id == muteId)
        mute.setToggleState (value > 128, juce::dontSendNotification);
    else if (id == panId)
        pan.setValue ((value >> 8) - 64, juce::dontSendNotification);
}

void FourChannelComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &level)
        kitListener.setValue (levelId, static_cast<int> (level.getValue()) << 8);
    else if (s == &pan)
        soundListener.setValue (panId, (static_cast<int> (pan.getValue()) + 64) << 8);
}

void FourChannelComponent::buttonClicked (juce::Button* b)
{
    if (b == &mute)
        settingsListener.setValue (muteId, mute.getToggleState() ? 256 : 0);
}

void FourChannelComponent::paint (juce::Graphics& g)
{
    const int W = getWidth();
    g.setColour (juce::Colour (0xff787878));
    g.drawRect (getLocalBounds(), 1);
    if (W - 4 > 4)
        g.fillRect (4, 22, W - 8, 1);
}

void FourChannelComponent::resized()
{
    const int W = getWidth();
    auto area = getLocalBounds();
    auto take = [&area] (int h) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), h)); };
    name.setBounds (take (24));
    take (2);
    const auto muteBand = take (28);
    mute.setBounds ((W - 22) / 2, muteBand.getY() + (muteBand.getHeight() - 22) / 2, 22, juce::jmin (22, muteBand.getHeight()));
    take (2);
    const auto panBand = take (16);
    pan.setBounds (2, panBand.getY(), juce::jmax (0, W - 4), panBand.getHeight());
    take (4);
    level.setBounds ((W - 12) / 2, area.getY() + juce::jmin (4, area.getHeight()), 12, juce::jmax (0, area.getHeight() - 12));
}

//==============================================================================
MixerPanel::MixerPanel (VessikAudioProcessor& p)
{
    for (int t = 0; t < numSoundTracks; ++t)
    {
        auto strip = std::make_unique<FourChannelComponent> (p, t);
        strip->setComponentID ("MixerChannel");
        strip->setName ("Track" + juce::String (t));
        addAndMakeVisible (*strip);
        strip->setParameterIds (getTrackLevelId (static_cast<std::size_t> (t)), getTrackMuteId (static_cast<std::uint64_t> (t)),
                                Sound_AmpPan);
        tracks.push_back (std::move (strip));
    }
    fx = std::make_unique<FourChannelComponent> (p, fxStrip);
    fx->setComponentID ("MixerChannel");
    fx->setName ("Fx");
    addAndMakeVisible (*fx);
    fx->setParameterIds (Kit_TrackLevelFx, getTrackMuteId (fxStrip), {});
}

MixerPanel::~MixerPanel() = default;

void MixerPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int height = juce::jmax (0, H - 20);
    int remaining = juce::jmax (0, W - 16);
    int x = 8;
    for (auto& strip : tracks)
    {
        const int slot = juce::jmin (slotWidth, remaining);
        strip->setBounds (x + 2, 10, juce::jmax (0, slot - 4), height);
        x += slot;
        remaining -= slot;
    }
    const int slot = juce::jmin (slotWidth, remaining);
    fx->setBounds (W - 8 - slot + 2, 10, juce::jmax (0, slot - 4), height);
}
} // namespace Vessik
