#include "control_panel/LookAndFeelWrapperComponent.h"

#include "control_panel/MainContentComponent.h"

LookAndFeelWrapperComponent::LookAndFeelWrapperComponent (uint64_t uid, ApplicationPreferences& preferences, GlobalPreferencesIfc& shared)
    : applicationPreferences (preferences)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    content = std::make_unique<MainContentComponent> (uid, applicationPreferences, shared);
    addAndMakeVisible (*content);
    applicationPreferences.addChangeListener (this);
    zoom = readZoom();
    applyZoom();
}

LookAndFeelWrapperComponent::~LookAndFeelWrapperComponent()
{
    applicationPreferences.removeChangeListener (this);
    applicationPreferences.getUserSettings().setValue ("zoom", zoom);
    applicationPreferences.getUserSettings().saveIfNeeded();
    content.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

int LookAndFeelWrapperComponent::readZoom() const
{
    const int stored = applicationPreferences.getUserSettings().getIntValue ("zoom", 100);
    return stored > 0 ? stored : 100;
}

juce::Rectangle<int> LookAndFeelWrapperComponent::zoomedBounds (int zoomPercent)
{
    const float scale = float (zoomPercent > 0 ? zoomPercent : 100) / 100.0f;
    return juce::Rectangle<float> (0.0f, 0.0f, 970.0f * scale, 624.0f * scale).getSmallestIntegerContainer();
}

void LookAndFeelWrapperComponent::applyZoom()
{
    zoom = readZoom();
    const float scale = float (zoom) / 100.0f;
    const auto size = zoomedBounds (zoom);
    auto* top = getTopLevelComponent();
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
        window->setContentComponentSize (size.getWidth(), size.getHeight());
    else
        top->setBounds (top->getX(), top->getY(), size.getWidth(), size.getHeight());
    if (content != nullptr)
    {
        content->setTransform (juce::AffineTransform::scale (scale));
        content->setBounds (
            getLocalBounds().toFloat().transformedBy (juce::AffineTransform::scale (1.0f / scale)).getSmallestIntegerContainer());
    }
}

void LookAndFeelWrapperComponent::resized() { applyZoom(); }

void LookAndFeelWrapperComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (0);
    if (&source == &applicationPreferences)
        applyZoom();
}

bool LookAndFeelWrapperComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::F6Key && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
    {
        if (auto* peer = getPeer())
            peer->setCurrentRenderingEngine (0);
        return false;
    }
    const int wanted = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier;
    if (key.getKeyCode() == juce::KeyPress::endKey && (mods.getRawFlags() & juce::ModifierKeys::allKeyboardModifiers) == wanted)
    {
        takeScreenshot (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        return true;
    }
    return false;
}

juce::File LookAndFeelWrapperComponent::takeScreenshot (const juce::File& folder)
{
    const auto size =
        getLocalBounds().toFloat().transformedBy (juce::AffineTransform::scale (screenshotScale)).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (screenshotScale));
        paintEntireComponent (g, false);
    }
    const auto file = folder.getNonexistentChildFile ("TandemlinkControlPanel", ".png", true);
    juce::FileOutputStream stream (file, 16384);
    if (!stream.openedOk())
        return {};
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, stream))
        return {};
    return file;
}
