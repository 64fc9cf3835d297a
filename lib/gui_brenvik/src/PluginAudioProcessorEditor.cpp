/*
 * Hosts the plug-in's main content in a window whose size follows the stored zoom and the
 * on-screen keyboard. The content is laid out in unscaled design units and resized stretches it
 * with a transform. Changes arrive through sourceUpdated, which leads to updateSize, then to
 * setSize and so to resized. The constructor also starts the data timer and the sample publisher,
 * and the destructor stops both before the content is destroyed.
 */
#include "gui_brenvik/PluginAudioProcessorEditor.h"

#include "gui_brenvik/MainContentComponent.h"
#include "gui_shared/EditorLookAndFeel.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"
#include "zandorix/SnapshotImage.h"

#include <cstdlib>

namespace Brenvik
{
juce::Rectangle<int> PluginAudioProcessorEditor::sizeFor (int uiScale, bool keyboardOpen)
{
    // The zoom is a percentage, and fractions of a pixel round outwards: a side of 333 at 50
    // percent is 166.5 and becomes 167.
    const float s = (float) uiScale / 100.0f;
    const int h = MainContentComponent::designHeight (keyboardOpen);
    return juce::Rectangle<float> (0.0f, 0.0f, (float) designWidth, (float) h)
        .transformedBy (juce::AffineTransform::scale (s))
        .getSmallestIntegerContainer();
}

PluginAudioProcessorEditor::PluginAudioProcessorEditor (BrenvikAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    lookAndFeel = std::make_unique<LookAndFeelZandorix>();
    installEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());
    setResizable (false, false);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) ((float) designWidth / (float) MainContentComponent::baseHeight));

    mainContent = std::make_unique<MainContentComponent> (processor);
    addAndMakeVisible (*mainContent);
    processor.getMachineDataUpdateTimer().startTimer (updateIntervalMs);
    updateSize();
    mainContent->addChangeListener (this);
    processor.getPluginState().addChangeListener (this);
    processor.getVolatileState().addChangeListener (this);
    processor.getSamplePublisher().start();
    setOpaque (true);

    if (openGlWanted())
    {
        openGl.attachTo (*this);
        openGlAttached = true;
    }
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // OpenGL has to let go of the component first, since its renderer draws the children that are
    // destroyed below.
    if (openGlAttached)
        openGl.detach();
    mainContent->removeChangeListener (this);
    processor.getPluginState().removeChangeListener (this);
    processor.getVolatileState().removeChangeListener (this);
    processor.getMachineDataUpdateTimer().stop();
    processor.getSamplePublisher().stop (publisherStopTimeoutMs);
    mainContent.reset();
    // The look-and-feel must be released and unset before it is deleted, or components would keep
    // a pointer to a dead object.
    releaseEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

int PluginAudioProcessorEditor::designHeight() const
{
    return MainContentComponent::designHeight (processor.getPluginState().getBool (StateIds::ShowKeyboard, false));
}

void PluginAudioProcessorEditor::updateSize()
{
    const int h = designHeight();
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) ((float) designWidth / (float) h));
    // A design height other than baseHeight is taken to mean that the keyboard is open.
    const auto r = sizeFor (processor.getPluginState().getInt (StateIds::UIScale, 100), h != MainContentComponent::baseHeight);
    setSize (r.getWidth(), r.getHeight());
}

void PluginAudioProcessorEditor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == mainContent.get())
    {
        updateSize();
        return;
    }
    if (&source != &processor.getPluginState())
        return;
    // The zoom box sizes the window itself, to the nearest pixel: a size within a pixel of the stored
    // zoom's stays as it is.
    auto& state = processor.getPluginState();
    const auto target = sizeFor (state.getInt (StateIds::UIScale, 100), state.getBool (StateIds::ShowKeyboard, false));
    if (std::abs (getWidth() - target.getWidth()) <= 1 && std::abs (getHeight() - target.getHeight()) <= 1)
        return;
    updateSize();
}

// The editor is declared opaque, so it has to fill its whole area itself.
void PluginAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void PluginAudioProcessorEditor::resized()
{
    // Setting the look-and-feel triggers lookAndFeelChanged and thus this method, both before the
    // content is created and after it is destroyed.
    if (mainContent == nullptr)
        return;
    const int h = designHeight();
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) ((float) designWidth / (float) h));
    // Width alone decides the scale: a window twice designWidth wide gives 2. The bounds below
    // stay in design units because the transform is applied on top of them.
    mainContent->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    mainContent->setBounds (-1, 0, MainContentComponent::contentWidth, h);
}

void PluginAudioProcessorEditor::lookAndFeelChanged()
{
    resized();
    repaint();
}

bool PluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto wanted = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    // The modifiers must match exactly, so adding Alt to Ctrl+Shift+End lets the key pass on
    // unhandled.
    if (key.getKeyCode() != juce::KeyPress::endKey || key.getModifiers().getRawFlags() != wanted)
        return false;
    if (snapshotFolder == juce::File())
        saveImageAsPng (*this, snapshotName, snapshotWidth);
    else
        saveImageAsPng (*this, snapshotFolder, snapshotName, snapshotWidth);
    return true;
}
} // namespace Brenvik
