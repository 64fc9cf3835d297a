/*
 * Hosts the main content in a plug-in window that is laid out in design units and scaled as a
 * whole. The UI scale and the keyboard's visibility decide the window size in updateSize, and
 * layOutContent then derives the content's transform from the resulting width. Change messages
 * from the plugin state or the content lead back to updateSize. Construction installs the look and
 * feel before building the content, and destruction undoes this in reverse, so the content never
 * outlives what it draws with.
 */
#include "gui_faltrum/PluginAudioProcessorEditor.h"

#include "gui_faltrum/MainContentComponent.h"
#include "gui_shared/EditorLookAndFeel.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"
#include "zandorix/SnapshotImage.h"

namespace Faltrum
{
juce::Rectangle<int> PluginAudioProcessorEditor::sizeFor (int uiScale, bool keyboardShown)
{
    const float s = (float) uiScale / 100.0f;
    const int h = MainContentComponent::designHeight (keyboardShown);
    // Fractions round outwards so that nothing is cut off: a design side of 701 at scale 150 is
    // 1051.5 and becomes 1052.
    return juce::Rectangle<float> (0.0f, 0.0f, (float) designWidth, (float) h)
        .transformedBy (juce::AffineTransform::scale (s))
        .getSmallestIntegerContainer();
}

double PluginAudioProcessorEditor::aspectFor (bool keyboardShown)
{
    const float ratio = (float) designWidth / (float) MainContentComponent::designHeight (keyboardShown);
    // A ratio of 0 tells the constrainer to enforce none.
    return ratio > 0.0f ? (double) ratio : 0.0;
}

PluginAudioProcessorEditor::PluginAudioProcessorEditor (FaltrumAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    // 2.
    lookAndFeel = std::make_unique<LookAndFeelZandorix>();
    installEditorLookAndFeel (*lookAndFeel);
    // This can already call lookAndFeelChanged, and so layOutContent, before the content exists;
    // the null check there allows for it.
    setLookAndFeel (lookAndFeel.get());

    // 3.
    setResizable (false, false);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectFor (false));

    // 4.-6.
    content = std::make_unique<MainContentComponent> (processor);
    addAndMakeVisible (*content);
    processor.getMachineDataUpdateTimer().startTimer (updateIntervalMs);
    // Needs the content in place, because the resize it causes lays the content out.
    updateSize();

    // 7.-8.
    content->addChangeListener (this);
    processor.getPluginState().addChangeListener (this);
    processor.getVolatileState().addChangeListener (this);
    processor.getSamplePublisher().start();

    // 9.
    if (openGlWanted())
    {
        openGl.attachTo (*this);
        openGlAttached = true;
    }
    setVisible (true);
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // OpenGL is detached while the editor and its children are still whole.
    if (openGlAttached)
        openGl.detach();
    content->removeChangeListener (this);
    processor.getPluginState().removeChangeListener (this);
    processor.getVolatileState().removeChangeListener (this);
    // The timer and the publisher are stopped before the content is destroyed, so neither keeps
    // running for a view that is gone.
    processor.getMachineDataUpdateTimer().stop();
    processor.getSamplePublisher().stop (publisherStopTimeoutMs);
    content.reset();

    releaseEditorLookAndFeel (*lookAndFeel);
    // The component must let go of the look and feel before the object is deleted.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

int PluginAudioProcessorEditor::designHeight() const
{
    return MainContentComponent::designHeight (content != nullptr && content->isKeyboardShown());
}

void PluginAudioProcessorEditor::updateSize()
{
    const bool keyboardShown = content != nullptr && content->isKeyboardShown();
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectFor (keyboardShown));
    const auto r = sizeFor (processor.getPluginState().getInt (StateIds::UIScale, 100), keyboardShown);
    setSize (r.getWidth(), r.getHeight());
    repaint();
}

void PluginAudioProcessorEditor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &processor.getPluginState() || &source == content.get())
        updateSize();
}

void PluginAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void PluginAudioProcessorEditor::layOutContent()
{
    if (content == nullptr)
        return;
    const int h = designHeight();
    // A design height other than baseHeight means that the keyboard is shown.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (aspectFor (h != MainContentComponent::baseHeight));
    // Width alone sets the scale, since the window keeps the design's proportions; the bounds
    // below stay in design units.
    content->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    content->setBounds (-1, 0, MainContentComponent::contentWidth, h);
}

void PluginAudioProcessorEditor::resized() { layOutContent(); }

void PluginAudioProcessorEditor::lookAndFeelChanged()
{
    layOutContent();
    repaint();
}

bool PluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto wanted = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    // The flags must match exactly, so Ctrl+Shift+End with Alt also held is passed on.
    if (key.getKeyCode() != juce::KeyPress::endKey || key.getModifiers().getRawFlags() != wanted)
        return false;
    if (snapshotFolder == juce::File())
        saveImageAsPng (*this, snapshotName, snapshotWidth);
    else
        saveImageAsPng (*this, snapshotFolder, snapshotName, snapshotWidth);
    return true;
}
} // namespace Faltrum
