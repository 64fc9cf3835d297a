#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_shared/tables/SoundBrowserModel.h"
#include "machine_data/MachineDataListener.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"

/** The key of one sound track in the sound browser: shows the track and sound names, makes the track
    the active edit track when clicked, drags out as a track description and loads dropped pool and
    library sounds that fit the track. */
class TrackComponent : public juce::Component,
                       public MachineDataObject::Listener<int, MachineDataObject>,
                       public juce::DragAndDropTarget,
                       public juce::DragAndDropContainer,
                       public juce::Button::Listener
{
public:
    enum DropState
    {
        noDrag = 0,
        fits = 1,
        refused = 2
    };

    class TrackAndNameComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Label::Listener
    {
    public:
        TrackAndNameComponent (juce::Label& nameLabel, juce::Label& trackLabel);
        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override { repaint(); }
        void labelTextChanged (juce::Label*) override { repaint(); }

        bool highlighted = false;
        bool dragOver = false;
        int dropState = noDrag;

    private:
        juce::Label& nameLabel;
        juce::Label& trackLabel;
    };

    /** Shows "track name - sound name" split over the two labels whenever the sound's name changes. */
    class SoundNameHandler : public MachineDataObject::Listener<juce::String, MachineDataObject>, public juce::Label::Listener
    {
    public:
        SoundNameHandler (MachineDataUpdateTimer::Provider*, MachineDataObject& sound, juce::Label& nameLabel, juce::Label& trackLabel,
                          const juce::String& trackName);
        ~SoundNameHandler() override;
        void onDataChanged (MachineDataObject*, const juce::Identifier&, juce::String) override;
        void labelTextChanged (juce::Label*) override;

    private:
        juce::String trackName;
        juce::Label& nameLabel;
        juce::Label& trackLabel;
    };

    /** The strip of track `track`, whose sound object is `sound`; settings hold the active edit
        track, pool and library take the dropped sounds, model says which sounds fit the track.
        trackName ("BD 1", "TR 1") is the initial text of the name label. */
    TrackComponent (MachineDataUpdateTimer::Provider* timers, MachineDataObject& sound, int track, MachineDataObject& settings,
                    SoundPool& pool, SoundLibrary& library, const juce::String& trackName, SoundBrowserModel model);
    ~TrackComponent() override;

    /** The drop state a description gives a track: fits when its (last) item's machine type may
        sit on the track, refused for unreadable items or ones that do not fit. */
    static int dropStateFor (const juce::var& description, int track, const SoundBrowserModel& model);

    void setHighlighted (bool);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override { repaint(); }
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDropFilesWhenDraggedExternally (const SourceDetails&, juce::StringArray&, bool&) override { return false; }
    void buttonClicked (juce::Button*) override {}

    SoundPool& pool;
    SoundLibrary& library;
    const SoundBrowserModel model;
    bool isActiveTrack = false;
    const int trackIndex;
    SmallLabel nameLabel;
    LargeLabel trackLabel;
    ActionButton saveButton { "Save", {} };
    std::unique_ptr<SoundNameHandler> soundNameHandler;
    std::unique_ptr<TrackAndNameComponent> trackAndName;
};
