#pragma once
// The synthesizers' editor window: house look, the main content scaled by the zoom, OpenGL
// rendering, and the update timer and sample publisher running while it is open.

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_shared/OpenGLRendererParent.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace Vessik
{
class VessikAudioProcessor;
class MainContentComponent;

class PluginAudioProcessorEditor : public juce::AudioProcessorEditor, public SafeChangeListener, public ::OpenGLRendererParent
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int updateIntervalMs = 33;
    static constexpr int publisherStopTimeoutMs = 1000;
    static constexpr float snapshotWidth = 7680.0f;
    /** The same name in both models. */
    static constexpr const char* snapshotName = "Vessik Tandemlink Plugin";

    explicit PluginAudioProcessorEditor (VessikAudioProcessor& processor);
    ~PluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    /** Takes the size of the zoom and keyboard settings, both sides rounded up. */
    void updateSize();
    /** The window size for a zoom in percent and the keyboard flag, both sides rounded up. */
    static juce::Rectangle<int> sizeFor (int uiScale, bool keyboardOpen);
    /** The fixed aspect ratio for a design height, in single precision as the host sees it. */
    static double aspectRatioFor (int designHeight);

    /** Whether OpenGL is attached (false with the house switch set). */
    bool usesOpenGL() const noexcept { return openGlAttached; }

    /** Where Ctrl+Shift+End snapshots go; the documents folder when not set. */
    juce::File snapshotFolder;

    MainContentComponent& getMainContent() const { return *mainContent; }
    LookAndFeelZandorix& getHouseLookAndFeel() const { return *lookAndFeel; }

private:
    int designHeight() const;

    VessikAudioProcessor& processor;
    std::unique_ptr<MainContentComponent> mainContent;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
    juce::OpenGLContext openGl;
    bool openGlAttached = false;
};
} // namespace Vessik
