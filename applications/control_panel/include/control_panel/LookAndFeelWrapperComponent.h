#pragma once
// The main window's content: the house look and feel, and the main content drawn at the user's zoom,
// with the window sized to match. Ctrl+Shift+End writes a screenshot, F6 picks the software renderer.
#include "gui_machine/LookAndFeelZandorix.h"
#include "zandorix/ApplicationPreferences.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MainContentComponent;

class LookAndFeelWrapperComponent : public juce::Component, public SafeChangeListener
{
public:
    static constexpr float screenshotScale = 6.4f;

    LookAndFeelWrapperComponent (uint64_t uid, ApplicationPreferences& applicationPreferences, GlobalPreferencesIfc& sharedPreferences);
    ~LookAndFeelWrapperComponent() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void applyZoom();

    /** The stored zoom in percent; 0 or below (no preferences file) reads as 100. */
    int readZoom() const;
    /** The window size at a zoom in percent (970 x 624 at 100). */
    static juce::Rectangle<int> zoomedBounds (int zoomPercent);
    /** Writes the screenshot into the folder; the file written (none when it could not be opened). */
    juce::File takeScreenshot (const juce::File& folder);

    MainContentComponent* getContent() const { return content.get(); }
    int getZoom() const { return zoom; }

private:
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    std::unique_ptr<MainContentComponent> content;
    ApplicationPreferences& applicationPreferences;
    LookAndFeelZandorix lookAndFeel;
    int zoom = 0;
    const float baseWidth = 970.0f;
    const float baseHeight = 624.0f;
};
