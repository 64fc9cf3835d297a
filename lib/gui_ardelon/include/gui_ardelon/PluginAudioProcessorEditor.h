#pragma once
// The effects processor's editor window: house look, the main content scaled by the zoom in the
// ratio 1200:743, and the update timer and sample publisher running while it is open.

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_shared/OpenEditorCount.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Ardelon
{
class ArdelonAudioProcessor;
class MainContentComponent;

// Counted among the open editors first, so the count falls once the rest of the editor is gone.
class PluginAudioProcessorEditor : private OpenEditorCount, public juce::AudioProcessorEditor, public SafeChangeListener
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 743;
    static constexpr int updateIntervalMs = 33;
    static constexpr int publisherStopTimeoutMs = 1000;
    static constexpr float snapshotWidth = 7680.0f;
    static constexpr const char* snapshotName = "Ardelon Tandemlink Plugin";

    explicit PluginAudioProcessorEditor (ArdelonAudioProcessor& processor);
    ~PluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    void updateSize();
    /** The window size for a zoom in percent: the smallest whole-pixel rectangle around the scaled design. */
    static juce::Rectangle<int> sizeFor (int uiScale);

    /** Where Ctrl+Shift+End snapshots go; the documents folder when not set (tests). */
    juce::File snapshotFolder;

    MainContentComponent& getMainContent() const { return *mainContent; }
    LookAndFeelZandorix& getHouseLookAndFeel() const { return *lookAndFeel; }

private:
    ArdelonAudioProcessor& processor;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
    std::unique_ptr<MainContentComponent> mainContent;
};
} // namespace Ardelon
