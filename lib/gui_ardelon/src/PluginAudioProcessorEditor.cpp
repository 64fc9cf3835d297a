/*
 * Hosts the main content in the plug-in window and scales it to the window size. The content keeps
 * its design size, and resized() applies a transform to it. A change in the plug-in state leads
 * through sourceUpdated() to updateSize(), which reads the stored zoom. The sample publisher and
 * the machine data timer run only while the editor exists.
 */
#include "gui_ardelon/PluginAudioProcessorEditor.h"

#include "gui_ardelon/MainContentComponent.h"
#include "gui_shared/EditorLookAndFeel.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "zandorix/SnapshotImage.h"

namespace Ardelon
{
namespace
{
constexpr double aspectRatio = (double) PluginAudioProcessorEditor::designWidth / PluginAudioProcessorEditor::designHeight;
}

// Rounds outwards to whole pixels, so a side of 101 at 120 percent, 121.2, becomes 122.
juce::Rectangle<int> PluginAudioProcessorEditor::sizeFor (int uiScale)
{
    const float s = (float) uiScale / 100.0f;
    return juce::Rectangle<float> (0.0f, 0.0f, (float) designWidth, (float) designHeight)
        .transformedBy (juce::AffineTransform::scale (s))
        .getSmallestIntegerContainer();
}

PluginAudioProcessorEditor::PluginAudioProcessorEditor (ArdelonAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    lookAndFeel = std::make_unique<LookAndFeelZandorix>();
    installEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());

    setResizable (false, false);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectRatio);
    // Must come before the main content is built, because that reads the welcome screen preference
    // in its constructor.
    processor.getPreferences().reload();

    mainContent = std::make_unique<MainContentComponent> (processor);
    addAndMakeVisible (*mainContent);
    processor.getSamplePublisher().start();
    processor.getMachineDataUpdateTimer().startTimer (updateIntervalMs);
    processor.getPluginState().addChangeListener (this);
    // Comes last so that the resized() it triggers finds mainContent in place.
    setSize (designWidth, designHeight);
}

// Stops the data sources before the content is deleted, and deletes the content while its look and
// feel still exists. The look and feel must be detached before it is destroyed.
PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    processor.getPluginState().removeChangeListener (this);
    processor.getMachineDataUpdateTimer().stop();
    processor.getSamplePublisher().stop (publisherStopTimeoutMs);
    mainContent.reset();
    releaseEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void PluginAudioProcessorEditor::updateSize()
{
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectRatio);
    const auto r = sizeFor (processor.getPluginState().getInt (StateIds::UIScale, 100));
    setSize (r.getWidth(), r.getHeight());
}

void PluginAudioProcessorEditor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &processor.getPluginState())
        updateSize();
}

void PluginAudioProcessorEditor::paint (juce::Graphics&) {}

void PluginAudioProcessorEditor::resized()
{
    // A width of 0 would give a scale of 0, which cannot be inverted to map mouse positions.
    if (mainContent == nullptr || getWidth() == 0)
        return;
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectRatio);
    // Only the width sets the scale; the fixed aspect ratio keeps the height in step.
    mainContent->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    mainContent->setBounds (-1, 0, MainContentComponent::contentWidth, MainContentComponent::designHeight);
}

bool PluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto wanted = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    // The flags must match exactly, so Ctrl+Shift+End with Alt also held does nothing here.
    if (key.getKeyCode() == juce::KeyPress::endKey && key.getModifiers().getRawFlags() == wanted)
    {
        // An empty folder selects the overload that takes no folder.
        if (snapshotFolder == juce::File())
            saveImageAsPng (*this, snapshotName, snapshotWidth);
        else
            saveImageAsPng (*this, snapshotFolder, snapshotName, snapshotWidth);
        return true;
    }
    return false;
}
} // namespace Ardelon
