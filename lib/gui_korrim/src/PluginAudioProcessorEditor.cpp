/*
 * Hosts the main content in the plugin window and keeps the window's size in step with the stored
 * interface scale and the keyboard being open or closed. The content is laid out in fixed design
 * units and scaled by one transform, so child components need not know the real size. Timers,
 * listeners and the sample publisher run for as long as the editor exists, and the destructor
 * winds them down before the content and look-and-feel go.
 */
#include "gui_korrim/PluginAudioProcessorEditor.h"

#include "gui_korrim/MainContentComponent.h"
#include "gui_shared/EditorLookAndFeel.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "zandorix/SnapshotImage.h"

namespace Korrim
{
juce::Rectangle<int> PluginAudioProcessorEditor::sizeFor (int uiScale, bool keyboardOpen)
{
    // The scale is a percentage and the result is rounded outwards: a height of 701 at 150 is
    // 1051.5 and becomes 1052.
    const float s = (float) uiScale / 100.0f;
    const int h = MainContentComponent::designHeight (keyboardOpen);
    return juce::Rectangle<float> (0.0f, 0.0f, (float) designWidth, (float) h)
        .transformedBy (juce::AffineTransform::scale (s))
        .getSmallestIntegerContainer();
}

PluginAudioProcessorEditor::PluginAudioProcessorEditor (KorrimAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    // 1.
    lookAndFeel = std::make_unique<LookAndFeelZandorix>();
    // Put in place before the content is built, so components created below can already find it.
    installEditorLookAndFeel (*lookAndFeel);
    setLookAndFeel (lookAndFeel.get());

    // 2.-5.
    mainContent = std::make_unique<MainContentComponent> (processor);
    addAndMakeVisible (*mainContent);
    processor.getMachineDataUpdateTimer().startTimer (updateIntervalMs);
    mainContent->addChangeListener (this);
    processor.getPluginState().addChangeListener (this);
    processor.getVolatileState().addChangeListener (this);
    processor.getSamplePublisher().start();

    // 6.
    if (openGlWanted())
    {
        openGl.attachTo (*this);
        // Remembered so the destructor detaches the context only if it was attached.
        openGlAttached = true;
    }

    // 7.-9.
    const int h = designHeight();
    setResizable (false, false);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) designWidth / h);
    // setSize() leads to resized(), which lays out mainContent, so the content has to exist by
    // now.
    setSize (designWidth, h);
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // Detached first, so OpenGL no longer renders the components while they are taken apart.
    if (openGlAttached)
        openGl.detach();
    mainContent->removeChangeListener (this);
    processor.getPluginState().removeChangeListener (this);
    processor.getVolatileState().removeChangeListener (this);
    processor.getMachineDataUpdateTimer().stop();
    processor.getSamplePublisher().stop (publisherStopTimeoutMs);
    // The content goes while the look-and-feel it draws with still exists; the editor then lets go
    // of that object before it is deleted.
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
    // The ratio changes with the keyboard, so the constrainer is updated before the new size is
    // applied.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) designWidth / h);
    const auto r = sizeFor (processor.getPluginState().getInt (StateIds::UIScale, 100), h != MainContentComponent::baseHeight);
    setSize (r.getWidth(), r.getHeight());
    repaint();
}

void PluginAudioProcessorEditor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &processor.getPluginState() || &source == mainContent.get())
        updateSize();
}

void PluginAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void PluginAudioProcessorEditor::resized()
{
    // mainContent is null before the constructor has built it and again after the destructor's
    // reset().
    if (mainContent == nullptr)
        return;
    const int h = designHeight();
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) designWidth / h);
    // The width alone sets the scale, and the bounds below stay in design units: a window 1.5
    // times designWidth gives a scale of 1.5 with the same h.
    mainContent->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    mainContent->setBounds (-1, 0, MainContentComponent::contentWidth, h);
}

bool PluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto wanted = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    // The flags are compared as a whole, so Ctrl+Shift+End with a further modifier does not count.
    if (key.getKeyCode() == juce::KeyPress::endKey && key.getModifiers().getRawFlags() == wanted)
    {
        if (snapshotFolder == juce::File())
            saveImageAsPng (*this, snapshotName, snapshotWidth);
        else
            saveImageAsPng (*this, snapshotFolder, snapshotName, snapshotWidth);
        return true;
    }
    // False lets the key travel on to other handlers.
    return false;
}
} // namespace Korrim
