#pragma once
// The sampler's editor window: house look, the main content scaled by the zoom, OpenGL rendering,
// and the update timer and sample publisher running while it is open.

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_shared/OpenGLRendererParent.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace Brenvik
{
class BrenvikAudioProcessor;
class MainContentComponent;

class PluginAudioProcessorEditor : public juce::AudioProcessorEditor, public SafeChangeListener, public OpenGLRendererParent
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int updateIntervalMs = 33;
    static constexpr int publisherStopTimeoutMs = 1000;
    static constexpr float snapshotWidth = 7680.0f;
    static constexpr const char* snapshotName = "Brenvik Tandemlink Plugin";

    explicit PluginAudioProcessorEditor (BrenvikAudioProcessor& processor);
    ~PluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    void updateSize();
    /** The window size for a zoom in percent and the keyboard flag: the enclosing whole pixels. */
    static juce::Rectangle<int> sizeFor (int uiScale, bool keyboardOpen);
    bool usesOpenGL() const noexcept { return openGlAttached; }

    /** Where Ctrl+Shift+End snapshots go; the documents folder when not set (tests). */
    juce::File snapshotFolder;

    MainContentComponent& getMainContent() const { return *mainContent; }
    LookAndFeelZandorix& getHouseLookAndFeel() const { return *lookAndFeel; }

private:
    int designHeight() const;

    BrenvikAudioProcessor& processor;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
    std::unique_ptr<MainContentComponent> mainContent;
    juce::OpenGLContext openGl;
    bool openGlAttached = false;
};
} // namespace Brenvik
