/*
 * Shows one track as a key with its track name and sound name, and acts both as a source and as a
 * target for dragged sounds. SoundNameHandler keeps the name label and the stored sound name in
 * step in both directions. Pressing the key only writes the active track setting; the outline
 * follows when that setting comes back through onDataChanged. A drag entering the key sets its
 * drop colour, and a drop loads the first fitting sound through the pool or library interface.
 */
#include "gui_shared/tables/TrackComponent.h"

#include <algorithm>

#include <utility>

#include "gui_shared/SoundDragDescription.h"

namespace
{
const juce::Identifier soundNameId { "Sound_Name" };
const juce::Identifier activeEditTrackId { "Settings_ActiveEditTrack" };

juce::Font labelFont (const char* face) { return juce::Font (face, 18.0f, juce::Font::plain).withPointHeight (10.0f); }
} // namespace

//==============================================================================
TrackComponent::TrackAndNameComponent::TrackAndNameComponent (juce::Label& name, juce::Label& track) : nameLabel (name), trackLabel (track)
{
    setRepaintsOnMouseActivity (true);
    // The labels are held by reference and shared with SoundNameHandler, so their owner must
    // outlive this component.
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
    // Highlighting hides the drop state. Otherwise the key is green for a sound that fits, red for
    // a refused one and blue when no drag is over it.
    if (highlighted)
        g.fillAll (findColour (0x2001033));
    else
        g.fillAll (juce::Colour (dropState == fits ? 0xff32b432 : dropState == refused ? 0xffb43232 : 0xff285765));
}

void TrackComponent::TrackAndNameComponent::resized()
{
    auto inner = getLocalBounds().reduced (6);
    inner.setSize (std::max (0, inner.getWidth()), std::max (0, inner.getHeight()));
    // Each label gets up to 24 pixels, the track at the top and the name at the bottom. At a
    // height of 40 the inner area is 28 high, so the two bands overlap by 20.
    const int band = std::min (inner.getHeight(), 24);
    trackLabel.setBounds (inner.withHeight (band));
    nameLabel.setBounds (inner.withTop (inner.getBottom() - band));
}

//==============================================================================
TrackComponent::SoundNameHandler::SoundNameHandler (MachineDataUpdateTimer::Provider* timers, MachineDataObject& sound, juce::Label& name,
                                                    juce::Label& track, const juce::String& trackNameToShow)
    : MachineDataObject::Listener<juce::String, MachineDataObject> (timers, &sound, { soundNameId }),
      trackName (trackNameToShow),
      nameLabel (name),
      trackLabel (track)
{
    // Edits made in the label come back through labelTextChanged.
    nameLabel.addListener (this);
}

TrackComponent::SoundNameHandler::~SoundNameHandler() { nameLabel.removeListener (this); }

void TrackComponent::SoundNameHandler::onDataChanged (MachineDataObject*, const juce::Identifier&, juce::String soundName)
{
    // Split as the kit's "track - sound" text: a name holding "-" comes back whole.
    juce::StringArray tokens;
    // With track "T1" and sound "A-B" the pieces are "T1 ", " A" and "B". The first goes to the
    // track label and the rest is joined to " A-B", so trackName itself must hold no dash.
    tokens.addTokens (trackName + " - " + soundName, "-", "\"");
    // Sent without notification here and below, since a notified change of the name label would
    // write the displayed text back as the sound's name.
    trackLabel.setText (tokens.isEmpty() ? juce::String() : tokens[0], juce::dontSendNotification);
    tokens.remove (0);
    nameLabel.setText (tokens.joinIntoString ("-"), juce::dontSendNotification);
}

// The handler listens to the name label alone, so the text is always a sound name.
void TrackComponent::SoundNameHandler::labelTextChanged (juce::Label* l) { setValue (soundNameId, l->getText()); }

//==============================================================================
TrackComponent::TrackComponent (MachineDataUpdateTimer::Provider* timers, MachineDataObject& sound, int track, MachineDataObject& settings,
                                SoundPool& p, SoundLibrary& l, const juce::String& name, SoundBrowserModel m)
    : MachineDataObject::Listener<int, MachineDataObject> (timers, &settings, {}),
      pool (p),
      library (l),
      model (std::move (m)),
      trackIndex (track),
      nameLabel (name)
{
    soundNameHandler = std::make_unique<SoundNameHandler> (timers, sound, nameLabel, trackLabel, name);
    nameLabel.setTooltip ("The name of the sound.");
    trackAndName = std::make_unique<TrackAndNameComponent> (nameLabel, trackLabel);
    addAndMakeVisible (*trackAndName);
    trackAndName->setTooltip (
        "Drop a sound on this key to make it the track sound. Drag the key and drop it in a Vaultbay slot to save it.");
    addAndMakeVisible (saveButton);
    saveButton.addListener (this);
    saveButton.setVisible (false);
    setOpaque (true);
    // The listener base starts with no ids; the setting is added once the child components exist.
    addIds ({ activeEditTrackId });
    // The children cover the whole key, so their mouse events are needed for a press on them to
    // select the track or start a drag.
    addMouseListener (this, true);
}

TrackComponent::~TrackComponent()
{
    removeMouseListener (this);
    saveButton.removeListener (this);
}

int TrackComponent::dropStateFor (const juce::var& description, int track, const SoundBrowserModel& model)
{
    const auto form = SoundDrag::formOf (description);
    if (form != SoundDrag::Form::pool && form != SoundDrag::Form::library)
        return refused;
    // Stays refused when the description holds no items.
    int state = refused;
    for (const auto& item : SoundDrag::readItems (description, form))
        state = item.has_value() && model.fitsTrack (item->machineType, track) ? fits : refused;
    return state;
}

void TrackComponent::setHighlighted (bool h)
{
    trackAndName->highlighted = h;
    trackAndName->repaint();
    repaint();
}

// isActiveTrack is not touched here, so the outline never runs ahead of the stored setting.
void TrackComponent::mouseDown (const juce::MouseEvent&) { setValue (activeEditTrackId, model.activeTrackValue (trackIndex)); }

void TrackComponent::mouseDrag (const juce::MouseEvent&)
{
    // Called again for each mouse movement, so a drag already under way must not be started anew.
    if (isDragAndDropActive())
        return;
    startDragging (SoundDrag::makeTrackDescription (trackIndex), this);
    repaint();
}

void TrackComponent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != activeEditTrackId)
        return;
    // A value that belongs to another track clears the flag, which is how the previous key loses
    // its outline.
    isActiveTrack = model.trackOfActiveValue (value) == trackIndex;
    repaint();
}

void TrackComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

// Drawn after the children because trackAndName fills the whole area and would cover the outline.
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
    // Sits in the top right corner at no more than 40 by 20. At a width of 100 it starts at x =
    // 60; a key narrower than 40 gives it the full width.
    saveButton.setBounds (getWidth() - std::min (getWidth(), 40), 0, std::min (getWidth(), 40), std::min (getHeight(), 20));
}

bool TrackComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto form = SoundDrag::formOf (details.description);
    return form == SoundDrag::Form::pool || form == SoundDrag::Form::library;
}

void TrackComponent::itemDragEnter (const SourceDetails& details)
{
    // Worked out once on entry and kept until the drag leaves or drops.
    trackAndName->dropState = dropStateFor (details.description, trackIndex, model);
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
    for (const auto& item : SoundDrag::readItems (details.description, form))
    {
        if (!item.has_value() || !model.fitsTrack (item->machineType, trackIndex))
            continue;
        // isInterestedInDragSource lets only pool and library sounds in, so whatever is not from
        // the pool is treated as a library sound.
        if (form == SoundDrag::Form::pool)
        {
            if (auto* ifc = pool.poolInterface; ifc != nullptr && item->index >= 0 && item->index < SoundPool::numEntries)
                ifc->loadPoolSoundToTrack (trackIndex, item->index);
        }
        else if (auto* ifc = library.libraryInterface)
            ifc->loadLibrarySoundToTrack (trackIndex, std::clamp (item->index, 0, library.getNumEntries() - 1));
        // Ends the search at the first fitting sound even if no interface was there to load it.
        break;
    }
    // A drop ends the drag just as leaving does; without this reset the key would keep its drop
    // colour.
    trackAndName->dropState = noDrag;
    trackAndName->dragOver = false;
    trackAndName->repaint();
}
