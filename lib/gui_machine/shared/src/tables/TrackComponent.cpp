#include "gui_shared/tables/TrackComponent.h"

#include <algorithm>

#include "gui_shared/SoundDragDescription.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace
{
juce::Font labelFont (const char* face) { return juce::Font (face, 18.0f, juce::Font::plain).withPointHeight (10.0f); }
} // namespace

//==============================================================================
TrackComponent::TrackAndNameComponent::TrackAndNameComponent (juce::Label& name, juce::Label& track) : nameLabel (name), trackLabel (track)
{
    setRepaintsOnMouseActivity (true);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (trackLabel);
    nameLabel.addListener (this);
    trackLabel.addListener (this);
    nameLabel.setFont (labelFont ("Grotesk Text 75"));
    nameLabel.setJustificationType (juce::Justification::bottomLeft);
    trackLabel.setFont (labelFont ("Grotesk Text 55"));
    trackLabel.setJustificationType (juce::Justification::topLeft);
}

void TrackComponent::TrackAndNameComponent::paint (juce::Graphics& g)
{
    if (highlighted)
        g.fillAll (findColour (0x2001033));
    else
        g.fillAll (juce::Colour (dropState == fits ? 0xff32b432 : dropState == refused ? 0xffb43232 : 0xff285765));
}

void TrackComponent::TrackAndNameComponent::resized()
{
    auto inner = getLocalBounds().reduced (6);
    inner.setSize (std::max (0, inner.getWidth()), std::max (0, inner.getHeight()));
    const int band = std::min (inner.getHeight(), 24);
    trackLabel.setBounds (inner.withHeight (band));
    nameLabel.setBounds (inner.withTop (inner.getBottom() - band));
}

//==============================================================================
TrackComponent::SoundNameHandler::SoundNameHandler (Korrim::KorrimAudioProcessor& p, Korrim::Sound& sound, juce::Label& name,
                                                    juce::Label& track, int number)
    : MachineDataObject::Listener<juce::String, Korrim::Sound> (&p, &sound, { Korrim::Sound_Name }),
      trackNumber (number),
      nameLabel (name),
      trackLabel (track),
      kit (p.getKorrimInterface().getKit())
{
    nameLabel.addListener (this);
}

TrackComponent::SoundNameHandler::~SoundNameHandler() { nameLabel.removeListener (this); }

void TrackComponent::SoundNameHandler::onDataChanged (Korrim::Sound*, const juce::Identifier&, juce::String)
{
    juce::StringArray tokens;
    tokens.addTokens (kit.getTrackAndSoundName (trackNumber - 1), "-", "\"");
    trackLabel.setText (tokens.isEmpty() ? juce::String() : tokens[0], juce::dontSendNotification);
    tokens.remove (0);
    nameLabel.setText (tokens.joinIntoString ("-"), juce::dontSendNotification);
}

void TrackComponent::SoundNameHandler::labelTextChanged (juce::Label* l) { setValue (Korrim::Sound_Name, l->getText()); }

//==============================================================================
TrackComponent::TrackComponent (Korrim::KorrimAudioProcessor& p, const juce::String& name, Korrim::Sound& sound)
    : MachineDataObject::Listener<int, Korrim::Settings> (&p, &p.getKorrimInterface().getSettings(), {}),
      processor (p),
      trackIndex (sound.getTrack()),
      nameLabel (name)
{
    soundNameHandler = std::make_unique<SoundNameHandler> (p, sound, nameLabel, trackLabel, trackIndex + 1);
    nameLabel.setTooltip ("The name of the sound.");
    trackAndName = std::make_unique<TrackAndNameComponent> (nameLabel, trackLabel);
    addAndMakeVisible (*trackAndName);
    trackAndName->setTooltip (
        "Drop a sound on this key to make it the track sound. Drag the key and drop it in a Vaultbay slot to save it.");
    addAndMakeVisible (saveButton);
    saveButton.addListener (this);
    saveButton.setVisible (false);
    setOpaque (true);
    addIds ({ Korrim::Settings_ActiveEditTrack });
    addMouseListener (this, true);
}

TrackComponent::~TrackComponent()
{
    removeMouseListener (this);
    saveButton.removeListener (this);
}

int TrackComponent::dropStateFor (const juce::var& description, int track)
{
    const auto form = SoundDrag::formOf (description);
    if (form != SoundDrag::Form::pool && form != SoundDrag::Form::library)
        return refused;
    int state = refused;
    for (const auto& item : SoundDrag::readItems (description, form))
        state = item.has_value() && Korrim::machineFitsTrack (item->machineType, track) ? fits : refused;
    return state;
}

void TrackComponent::setHighlighted (bool h)
{
    trackAndName->highlighted = h;
    trackAndName->repaint();
    repaint();
}

void TrackComponent::mouseDown (const juce::MouseEvent&) { setValue (Korrim::Settings_ActiveEditTrack, trackIndex); }

void TrackComponent::mouseDrag (const juce::MouseEvent&)
{
    if (isDragAndDropActive())
        return;
    startDragging (SoundDrag::makeTrackDescription (trackIndex), this);
    repaint();
}

void TrackComponent::onDataChanged (Korrim::Settings*, const juce::Identifier& id, int value)
{
    if (id != Korrim::Settings_ActiveEditTrack)
        return;
    isActiveTrack = value == trackIndex;
    repaint();
}

void TrackComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

void TrackComponent::paintOverChildren (juce::Graphics& g)
{
    if (!isActiveTrack)
        return;
    g.setColour (juce::Colour (0xffeb9f6a));
    g.drawRect (trackAndName->getBounds(), 1);
}

void TrackComponent::resized()
{
    trackAndName->setBounds (getLocalBounds());
    saveButton.setBounds (getWidth() - std::min (getWidth(), 40), 0, std::min (getWidth(), 40), std::min (getHeight(), 20));
}

bool TrackComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto form = SoundDrag::formOf (details.description);
    return form == SoundDrag::Form::pool || form == SoundDrag::Form::library;
}

void TrackComponent::itemDragEnter (const SourceDetails& details)
{
    trackAndName->dropState = dropStateFor (details.description, trackIndex);
    trackAndName->dragOver = true;
    trackAndName->repaint();
    repaint();
}

void TrackComponent::itemDragExit (const SourceDetails&)
{
    trackAndName->dropState = noDrag;
    trackAndName->dragOver = false;
    trackAndName->repaint();
    repaint();
}

void TrackComponent::itemDropped (const SourceDetails& details)
{
    // Only a sound that fits is loaded, and of several only the first that fits.
    const auto form = SoundDrag::formOf (details.description);
    auto& model = processor.getKorrimInterface();
    for (const auto& item : SoundDrag::readItems (details.description, form))
    {
        if (!item.has_value() || !Korrim::machineFitsTrack (item->machineType, trackIndex))
            continue;
        if (form == SoundDrag::Form::pool)
        {
            if (auto* pool = model.getSoundPool().poolInterface; pool != nullptr && item->index >= 0 && item->index < SoundPool::numEntries)
                pool->loadPoolSoundToTrack (trackIndex, item->index);
        }
        else if (auto* lib = model.getSoundLibrary().libraryInterface)
            lib->loadLibrarySoundToTrack (trackIndex, item->index);
        break;
    }
    trackAndName->dropState = noDrag;
    trackAndName->dragOver = false;
    trackAndName->repaint();
}
