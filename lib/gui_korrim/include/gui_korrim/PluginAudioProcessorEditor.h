#pragma once
// The drum machine's editor window: house look, the main content scaled by the zoom, OpenGL
// rendering, and the update timer and sample publisher running while it is open.

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_shared/OpenGLRendererParent.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;
class MainContentComponent;

using ::OpenGLRendererParent;

class PluginAudioProcessorEditor : public juce::AudioProcessorEditor, public SafeChangeListener, public OpenGLRendererParent
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int updateIntervalMs = 33;
    static constexpr int publisherStopTimeoutMs = 1000;
    static constexpr float snapshotWidth = 7680.0f;
    static constexpr const char* snapshotName = "Korrim Tandemlink Plugin";
    using OpenGLRendererParent::noOpenGlVariable;

    explicit PluginAudioProcessorEditor (KorrimAudioProcessor& processor);
    ~PluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    void updateSize();
    /** The window size for a zoom in percent and the keyboard flag (the table of the zoom box). */
    static juce::Rectangle<int> sizeFor (int uiScale, bool keyboardOpen);
    /** Whether OpenGL is attached (false with the switch set). */
    bool usesOpenGL() const noexcept { return openGlAttached; }
    using OpenGLRendererParent::openGlWanted;

    /** Where Ctrl+Shift+End snapshots go; the documents folder when not set (tests). */
    juce::File snapshotFolder;

    MainContentComponent& getMainContent() const { return *mainContent; }
    LookAndFeelZandorix& getHouseLookAndFeel() const { return *lookAndFeel; }

private:
    int designHeight() const;

    KorrimAudioProcessor& processor;
    std::unique_ptr<MainContentComponent> mainContent;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
    juce::OpenGLContext openGl;
    bool openGlAttached = false;
};
} // namespace Korrim
