#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "machine_data/MachineDataListener.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

/** The key of one drum track in the sound browser: shows the track and sound names, makes the track
    the active edit track when clicked, drags out as a track description and loads dropped pool and
    library sounds that fit the track. */
class TrackComponent : public juce::Component,
                       public MachineDataObject::Listener<int, Korrim::Settings>,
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

    class SoundNameHandler : public MachineDataObject::Listener<juce::String, Korrim::Sound>, public juce::Label::Listener
    {
    public:
        SoundNameHandler (Korrim::KorrimAudioProcessor&, Korrim::Sound&, juce::Label& nameLabel, juce::Label& trackLabel, int trackNumber);
        ~SoundNameHandler() override;
        void onDataChanged (Korrim::Sound*, const juce::Identifier&, juce::String) override;
        void labelTextChanged (juce::Label*) override;

    private:
        int trackNumber;
        juce::Label& nameLabel;
        juce::Label& trackLabel;
        Korrim::Kit& kit;
    };

    TrackComponent (Korrim::KorrimAudioProcessor&, const juce::String& name, Korrim::Sound&);
    ~TrackComponent() override;

    /** The drop state a description gives this track: fits when its (last) item's machine type may
        sit on the track, refused for unreadable items or ones that do not fit. */
    static int dropStateFor (const juce::var& description, int track);

    void setHighlighted (bool);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override { repaint(); }
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (Korrim::Settings*, const juce::Identifier&, int) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDropFilesWhenDraggedExternally (const SourceDetails&, juce::StringArray&, bool&) override { return false; }
    void buttonClicked (juce::Button*) override {}

    Korrim::KorrimAudioProcessor& processor;
    bool isActiveTrack = false;
    const int trackIndex;
    SmallLabel nameLabel;
    LargeLabel trackLabel;
    ActionButton saveButton { "Save", {} };
    std::unique_ptr<SoundNameHandler> soundNameHandler;
    std::unique_ptr<TrackAndNameComponent> trackAndName;
};
