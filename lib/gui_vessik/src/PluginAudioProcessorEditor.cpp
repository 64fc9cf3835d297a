/*
 * Hosts the plugin's main content at a fixed design size and scales it as a whole to the chosen UI
 * scale. A notice from the plugin state or the content runs updateSize, whose setSize leads to
 * resized, where the content's transform follows from the new width. The constructor also starts
 * the machine data timer and the sample publisher, and the destructor stops them before the
 * content goes.
 */
#include "gui_vessik/PluginAudioProcessorEditor.h"

#include "gui_shared/EditorLookAndFeel.h"
#include "gui_vessik/MainContentComponent.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "zandorix/SnapshotImage.h"

#include <algorithm>

namespace Vessik
{
juce::Rectangle<int> PluginAudioProcessorEditor::sizeFor (int uiScale, bool keyboardOpen)
{
    // Percent to factor. The integer container rounds up, so a design height of 701 at 150 gives
    // 1051.5 and then 1052 pixels.
    const float s = (float) uiScale / 100.0f;
    const int h = MainContentComponent::designHeight (keyboardOpen);
    return juce::Rectangle<float> (0.0f, 0.0f, (float) designWidth, (float) h)
        .transformedBy (juce::AffineTransform::scale (s))
        .getSmallestIntegerContainer();
}

double PluginAudioProcessorEditor::aspectRatioFor (int h) { return (double) std::max (0.0f, (float) designWidth / (float) h); }

PluginAudioProcessorEditor::PluginAudioProcessorEditor (VessikAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    lookAndFeel = std::make_unique<LookAndFeelZandorix>();
    installEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());

    setResizable (false, false);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectRatioFor (MainContentComponent::baseHeight));

    mainContent = std::make_unique<MainContentComponent> (processor);
    addAndMakeVisible (*mainContent);
    processor.getMachineDataUpdateTimer().startTimer (updateIntervalMs);
    // Needs mainContent to exist, because resized returns early without it.
    updateSize();
    mainContent->addChangeListener (this);
    processor.getPluginState().addChangeListener (this);
    processor.getVolatileState().addChangeListener (this);
    processor.getSamplePublisher().start();

    if (openGlWanted())
    {
        openGl.attachTo (*this);
        openGlAttached = true;
    }
    setOpaque (true);
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // Rendering is detached first, while the components it draws are still alive.
    if (openGlAttached)
        openGl.detach();
    processor.getVolatileState().removeChangeListener (this);
    mainContent->removeChangeListener (this);
    processor.getPluginState().removeChangeListener (this);
    processor.getMachineDataUpdateTimer().stop();
    processor.getSamplePublisher().stop (publisherStopTimeoutMs);
    // The content goes before the look and feel, which must be unset below before it is deleted.
    mainContent.reset();

    releaseEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

int PluginAudioProcessorEditor::designHeight() const
{
    return MainContentComponent::designHeight (processor.getPluginState().getBool (StateIds::OpenedKeyboard, false));
}

void PluginAudioProcessorEditor::updateSize()
{
    const int h = designHeight();
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectRatioFor (h));
    // The height tells whether the keyboard is open: any value but baseHeight counts as open.
    const auto r = sizeFor (processor.getPluginState().getInt (StateIds::UIScale, 100), h != MainContentComponent::baseHeight);
    setSize (r.getWidth(), r.getHeight());
}

void PluginAudioProcessorEditor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &processor.getPluginState() || &source == mainContent.get())
        updateSize();
}

void PluginAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void PluginAudioProcessorEditor::resized()
{
    if (mainContent == nullptr)
        return;
    const int h = designHeight();
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectRatioFor (h));
    // The content keeps its design coordinates and only the transform scales it; an editor 1.5
    // times as wide as designWidth gives s 1.5.
    const float s = (float) getWidth() / (float) designWidth;
    mainContent->setTransform (juce::AffineTransform::scale (s, s));
    mainContent->setBounds (-1, 0, MainContentComponent::contentWidth, h);
}

bool PluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Mouse button bits are masked out, and the remaining flags must match exactly, so
    // Ctrl+Shift+Alt+End saves nothing.
    const int flags = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    if (key.getKeyCode() == juce::KeyPress::endKey && flags == (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier))
    {
        // A default File means no folder was set, which selects the overload without one.
        if (snapshotFolder == juce::File())
            saveImageAsPng (*this, snapshotName, snapshotWidth);
        else
            saveImageAsPng (*this, snapshotFolder, snapshotName, snapshotWidth);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey && flags == juce::ModifierKeys::altModifier)
        return true;
    return false;
}
} // namespace Vessik
