/*
 * Shows and controls the session in which the plugin stores the machine's state, and provides the
 * button that opens this page as an overlay. Two sources feed the display: the plugin state tells
 * whether a session is stored, and the manager tells whether it is active in the device. Both
 * arrive through sourceUpdated and meet in managerUpdated, which sets the lamp and the main
 * button. The processor is looked up and checked before each use, because it may go before the
 * page does.
 */
#include "gui_shared/TotalRecallComponent.h"

#include "gui_machine/QuickModal.h"
#include "plugin_base/SynthAudioProcessor.h"
#include "zandorix/ZandorixLogger.h"

namespace
{
const juce::Colour panelFill (0xff303030), panelOutline (0xff646464);
}

// Takes over the given close button or makes its own, so closeButton is never null afterwards and
// the destructor and resized can rely on it. The display is filled in here directly, since change
// messages report later changes only.
TotalRecallComponent::TotalRecallComponent (SynthAudioProcessor& p, std::unique_ptr<juce::Button> close)
    : processor (&p), closeButton (std::move (close))
{
    lamp.setState (4);
    lamp.setSize (32, 32);
    lamp.setOpaque (true);
    lamp.backgroundColour = panelFill;
    for (auto* c : std::initializer_list<juce::Component*> { &heading, &description, &mainButton, &disableButton, &autoSync, &statusLine,
                                                             &reactivateButton, &lamp })
        addAndMakeVisible (c);
    for (auto* b : std::initializer_list<juce::Button*> { &mainButton, &disableButton, &autoSync, &reactivateButton })
        b->addListener (this);
    for (auto* b : { &mainButton, &disableButton, &reactivateButton })
        b->setColour (ActionButton::backgroundColourId, panelFill);
    autoSync.setColour (LabeledOnOffButton::backgroundColourId, panelFill);
    autoSync.setTooltip ("Automatic Sync will synchronizes your machine with your DAW without you having to remember to save the "
                         "machine state manually, just save your project.");

    if (closeButton == nullptr)
        closeButton = std::make_unique<ActionButton> ("Zazoz Uzaver");
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);

    p.getPluginState().addChangeListener (this);
    if (auto manager = p.getTotalRecallManager())
        manager->addChangeListener (this);

    updateStatusText (StateIds::TotalRecallDataCompressed);
    updateStatusText (StateIds::TotalRecallAutoSyncEnabled);
    managerUpdated();
    setHue (4);
}

TotalRecallComponent::~TotalRecallComponent()
{
    // Unregisters from the state and the manager just when the processor still exists, as both are
    // reached through it.
    if (auto* p = processor.get())
    {
        p->getPluginState().removeChangeListener (this);
        if (auto manager = p->getTotalRecallManager())
            manager->removeChangeListener (this);
    }
    for (auto* b : std::initializer_list<juce::Button*> { &mainButton, &disableButton, &autoSync, &reactivateButton })
        b->removeListener (this);
    closeButton->removeListener (this);
}

// Refreshes the part of the page that depends on the given property; other ids are ignored.
// Without a session the controls for an existing one are hidden and the main button offers to
// start one.
void TotalRecallComponent::updateStatusText (const juce::Identifier& id)
{
    auto* p = processor.get();
    if (p == nullptr)
        return;
    auto& state = p->getPluginState();
    if (id == StateIds::TotalRecallDataCompressed)
    {
        const bool session = state.hasTotalRecallSession();
        if (session)
        {
            // The stored value counts milliseconds, as juce::Time expects. The flags print date
            // and time without seconds, on a 24-hour clock.
            const juce::Time stamp (state.getInt64 (StateIds::TotalRecallTimestamp, 0));
            description.setText ("Zazoz uzaver is enabled. The machine state was last synced at " +
                                     stamp.toString (true, true, false, true),
                                 juce::dontSendNotification);
            mainButton.setButtonText ("SYNC NOW");
        }
        else
        {
            description.setText ("The machine state can optionally be stored and managed by the plugin, for zazoz uzaver.",
                                 juce::dontSendNotification);
            mainButton.setButtonText ("ENABLE NOW");
        }
        for (auto* c : std::initializer_list<juce::Component*> { &disableButton, &autoSync, &statusLine, &lamp, &reactivateButton })
            c->setVisible (session);
        // The main button follows the session as well, so "ENABLE NOW" is never left disabled.
        managerUpdated();
    }
    else if (id == StateIds::TotalRecallAutoSyncEnabled)
    {
        // A state in which the switch was never written has no such property: off.
        autoSync.setToggleState (state.getBool (StateIds::PluginSettings, false), juce::dontSendNotification);
    }
}

// A missing manager counts as inactive. The main button is enabled with an active session, to
// sync, and with no stored session, to start one. With a session that is stored but not active it
// is disabled, which leaves re-activating or disabling as the ways on.
void TotalRecallComponent::managerUpdated()
{
    auto* p = processor.get();
    if (p == nullptr)
        return;
    auto manager = p->getTotalRecallManager();
    const bool active = manager != nullptr && manager->isActive();
    reactivateButton.setButtonText ("RE-ACTIVATE");
    if (active)
    {
        statusLine.setText ("Zazoz uzaver session is active in device!", juce::dontSendNotification);
        mainButton.setEnabled (true);
        lamp.setState (1);
    }
    else
    {
        statusLine.setText ("Zazoz uzaver session is not yet active in device!", juce::dontSendNotification);
        lamp.setState (4);
        mainButton.setEnabled (!p->getPluginState().hasTotalRecallSession());
    }
}

void TotalRecallComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto* p = processor.get();
    if (p == nullptr)
        return;
    // The state broadcaster carries the id of the changed property, so just that part is
    // refreshed; the manager has no such id and gets a full update.
    if (&source == &p->getPluginState())
        updateStatusText (source.changedId);
    else if (auto manager = p->getTotalRecallManager(); manager != nullptr && &source == manager.get())
        managerUpdated();
}

// Runs later as a background job, so it checks again that the processor exists and that the
// session was not disabled since the click. It is given a weak reference and the id instead of the
// page, which may be closed by then.
void TotalRecallComponent::recallIfStillWanted (const juce::WeakReference<SynthAudioProcessor>& weak, uint32_t sessionId)
{
    auto* p = weak.get();
    if (p == nullptr || !p->getPluginState().hasTotalRecallSession())
        return;
    if (auto manager = p->getTotalRecallManager())
        manager->recallSession (sessionId);
}

void TotalRecallComponent::buttonClicked (juce::Button* b)
{
    // Handled before the processor is looked up, so the page can be closed even after the
    // processor has gone. The page does not know its overlay and walks up its parents to find it;
    // without one, the click has no effect.
    if (b == closeButton.get())
    {
        for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<QuickModal*> (c) != nullptr)
            {
                c->exitModalState (closeResult);
                return;
            }
        return;
    }

    auto* p = processor.get();
    if (p == nullptr)
        return;
    auto manager = p->getTotalRecallManager();
    auto& state = p->getPluginState();
    if (b == &mainButton && manager != nullptr)
    {
        // The same button syncs an active session and otherwise starts one, matching the two texts
        // set in updateStatusText.
        if (manager->isActive())
            manager->resync();
        else
            manager->startSession();
    }
    else if (b == &disableButton)
    {
        // The stored session is cleared before the manager is stopped, so a recall job that starts
        // after this finds no session and does nothing.
        state.clearTotalRecallSession();
        if (manager != nullptr)
            manager->stopSession();
    }
    else if (b == &autoSync)
    {
        state.setBool (StateIds::PluginSettings, autoSync.getToggleState());
    }
    else if (b == &reactivateButton)
    {
        // The id is read at the click and travels with the job, so the job recalls the session the
        // user saw.
        const auto id = (uint32_t) state.getInt (StateIds::TotalRecallSessionId, 0);
        juce::WeakReference<SynthAudioProcessor> weak (p);
        p->addJob ("TotalRecallRecallSession", [weak, id] (juce::ThreadPoolJob*) { recallIfStillWanted (weak, id); });
    }
}

// Draws a tab at the top right, behind the close button, joined to the body below. Sizes are
// clamped so that a very small page yields no negative widths.
void TotalRecallComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int tabW = juce::jmin (60, w), tabH = juce::jmin (16, h);
    const juce::Rectangle<int> tab (w - tabW, 0, tabW, juce::jmin (tabH + 1, h));
    const juce::Rectangle<int> body (0, tabH, w, juce::jmax (0, h - tabH));
    g.setColour (panelFill);
    g.fillRect (tab);
    g.setColour (panelOutline);
    g.drawRect (tab, 1);
    g.setColour (panelFill);
    g.fillRect (body);
    g.setColour (panelOutline);
    g.drawRect (body, 1);
    g.setColour (panelFill);
    // Paints over the line between tab and body so that they look like one shape. At a width of
    // 292 it fills x from 233 to 290 and y from 1 to 17, which leaves the tab's side outlines at
    // 232 and 291 and covers the border at y = 16.
    g.fillRect (w - tabW + 1, 1, juce::jmax (0, tabW - 2), tabH + 1);
}

// Cuts rows off the top of a shrinking rectangle, so the order of the calls is the order on screen
// and a new row moves all that follow. At 292 by 266 the content is 244 by 206 and the rows with
// their gaps use 200, which leaves 6 pixels to spare.
void TotalRecallComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    closeButton->setBounds (juce::jmax (0, w - 60), 0, juce::jmin (60, w), juce::jmin (16, h));
    auto content = juce::Rectangle<int> (4, 16, juce::jmax (0, w - 8), juce::jmax (0, h - 20)).reduced (20);
    heading.setBounds (content.removeFromTop (24));
    content.removeFromTop (8);
    description.setBounds (content.removeFromTop (32).reduced (8, 0));
    content.removeFromTop (4);
    // The row is 28 high, and taking 4 off each side leaves 20 for the buttons. At a content width
    // of 244 there are 236 pixels across for 110 + 12 + 110 = 232.
    auto buttons = content.removeFromTop (28).reduced (4);
    mainButton.setBounds (buttons.removeFromLeft (110).withHeight (20));
    buttons.removeFromLeft (12);
    disableButton.setBounds (buttons.removeFromLeft (110).withHeight (20));
    content.removeFromTop (4);
    auto switchRow = content.removeFromTop (32);
    autoSync.setBounds (switchRow.getX() + 8, switchRow.getY(), juce::jmax (0, content.getWidth() - 27), switchRow.getHeight());
    content.removeFromTop (4);
    auto status = content.removeFromTop (32).reduced (4, 0);
    lamp.setBounds (status.removeFromLeft (14));
    status.removeFromLeft (6);
    statusLine.setBounds (status);
    content.removeFromTop (4);
    auto again = content.removeFromTop (28).reduced (4);
    reactivateButton.setBounds (again.removeFromLeft (110).withHeight (20));
}

// ---------------------------------------------------------------------------------------------

TotalRecallButton::TotalRecallButton (SynthAudioProcessor& p) : ActionButton ("Zazoz Uzaver"), processor (p) {}

// Places the overlay relative to the clicked button, scaled by s. For a button at (500, 100), s =
// 1 gives (264, 96) with size 302 by 276, and s = 2 gives (28, 92) with 604 by 552. The offset 236
// is the page's close button at x = 292 - 60 = 232 plus a margin of 4, so it has to change
// together with the page size set in clicked.
juce::Rectangle<int> TotalRecallButton::overlayBounds (juce::Point<int> topLeft, float s)
{
    return { juce::roundToInt ((float) topLeft.x - 236.0f * s), juce::roundToInt ((float) topLeft.y - 4.0f * s),
             juce::roundToInt (302.0f * s), juce::roundToInt (276.0f * s) };
}

// Opens the page over the button, with a close button carrying the same text. The parent's
// transform is applied to the page too, so it appears at the same scale as the interface around
// it.
void TotalRecallButton::clicked()
{
    TL_LOG_INFO ("User clicked zazoz uzaver.");
    auto close = std::make_unique<ActionButton> ("Zazoz Uzaver");
    close->setSize (getWidth(), getHeight());
    auto page = std::make_unique<TotalRecallComponent> (processor, std::move (close));
    page->setSize (292, 266);
    const auto screen = getScreenBounds();
    const auto transform = getParentComponent() != nullptr ? getParentComponent()->getTransform() : juce::AffineTransform();
    // The determinant is the factor by which areas grow, so its root is the scale of a uniform
    // transform: a scale of 1.5 has determinant 2.25 and gives 1.5 back. Without a parent the
    // identity transform gives 1.
    const float s = std::sqrt (std::abs (transform.getDeterminant()));
    page->setTransform (transform);
    // The modal manager owns the callback, and with it the page, once the overlay is modal.
    new QuickModalCallback (std::move (page), overlayBounds (screen.getPosition(), s));
}
