/*
 * Runs the footer strip: a row of small buttons for the visible notifications, the text and answer
 * buttons of the selected one, and a tooltip mirror when none is pending. A change in the manager
 * reaches sourceUpdated, which sorts the notifications, rebuilds the row and passes the selected
 * one to the notification area. Clicking a button in the row passes its notification there too. An
 * answer is written into the notification, which is then dismissed. A timer refreshes the tooltip
 * mirror once a second.
 */
#include "gui_shared/FooterBar.h"

#include <algorithm>

namespace
{
const juce::Colour errorColour (0xffdf575d);
const juce::Colour questionColour (0xfff0f0f0);
const juce::Colour greyColour (0xff646464);
const juce::Colour footerBackground (0xff2b2b2b);
const juce::Colour brightText (0xfff0f0f0);

juce::Font pointFont (const char* typefaceName, float pointHeight)
{
    // The constructor counts height in JUCE's own units; withPointHeight then replaces it with the
    // height in points.
    return juce::Font (typefaceName, pointHeight, juce::Font::plain).withPointHeight (pointHeight);
}

/** Each channel moved towards white as Colour::brighter (0.4) does. */
juce::Colour brightened (juce::Colour c)
{
    // The distance to white is divided by 1.4: 100 becomes 255 - 155 / 1.4, rounded to 144, while
    // 255 stays 255.
    auto lift = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) / 1.4f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

// ---------------------------------------------------------------------------------------------

FooterNotificationComponent::FooterNotificationComponent()
{
    text.setFont (pointFont ("Grotesk Text 55", 10.0f));
    addAndMakeVisible (text);
    for (auto& b : buttons)
    {
        addAndMakeVisible (b);
        b.setVisible (false);
        b.setColour (ActionButton::backgroundColourId, juce::Colours::transparentBlack);
        b.setColour (ActionButton::backgroundOnColourId, juce::Colours::transparentBlack);
        b.addListener (this);
    }
}

FooterNotificationComponent::~FooterNotificationComponent()
{
    for (auto& b : buttons)
        b.removeListener (this);
}

ActionButton& FooterNotificationComponent::getButton (Notification::Response response)
{
    // The numeric value of the response is the index into the array, and buttonClicked turns the
    // index back into a response. Both must change together if the enumeration does. Values
    // outside 0 to 5 are clamped.
    return buttons[(size_t) juce::jlimit (0, 5, (int) response)];
}

void FooterNotificationComponent::clear()
{
    text.setText ({}, juce::dontSendNotification);
    for (auto& b : buttons)
        b.setVisible (false);
}

void FooterNotificationComponent::showNotification (std::shared_ptr<Notification> notification)
{
    if (notification == nullptr)
    {
        // Forgetting the pointer lets the same notification be shown again later; otherwise the
        // identity check below would skip it.
        shown.reset();
        clear();
        return;
    }
    // The footer passes the selected notification again after each rebuild. The same object is
    // left as it stands, so its text is not read anew.
    if (notification == shown)
        return;

    shown = std::move (notification);
    clear();
    text.setText (shown->getText(), juce::dontSendNotification);

    using R = Notification::Response;
    auto show = [this] (R r) { getButton (r).setVisible (true); };
    switch (shown->getButtons())
    {
        case Notification::Buttons::Ok:
        case Notification::Buttons::OkCancel:
            // The Ok-Cancel set offers Ok alone: Cancel stays hidden.
            show (R::Ok);
            break;
        case Notification::Buttons::YesNo:
            show (R::Yes);
            show (R::No);
            break;
        case Notification::Buttons::YesNoCancel:
            show (R::Cancel);
            show (R::Yes);
            show (R::No);
            break;
        case Notification::Buttons::Close: show (R::Close); break;
        case Notification::Buttons::Dismiss: show (R::Dismiss); break;
        case Notification::Buttons::none:
        default: break;
    }

    text.setColour (SmallLabel::textColourId, shown->getType() == Notification::Type::Error ? errorColour : brightText);
    // Changing text or visibility does not lay the buttons out, and their positions depend on the
    // width of the new text.
    resized();
    repaint();
}

void FooterNotificationComponent::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (button != &buttons[i])
            continue;
        // Hold the notification: the answer may rebuild the footer and show another one.
        const auto notification = shown;
        // A notification that is no longer visible takes no answer. The response is stored before
        // dismiss, so it is already in place when the dismissal takes effect.
        if (notification != nullptr && notification->isVisible())
        {
            notification->setResponse ((Notification::Response) i);
            notification->dismiss();
        }
        return;
    }
}

void FooterNotificationComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int labelHeight = juce::jmin (24, h);
    text.setBounds (0, h - labelHeight, w, labelHeight);

    // The label spans the full width, but the answers start where its text ends. With a width of
    // 400 and a text of 250, Yes gets x 254 and No x 314, both 52 wide, and 30 pixels remain. A
    // third button would shrink to 22.
    const int t = juce::jmin (w, (int) std::ceil (text.getFont().getStringWidthFloat (text.getText())));
    int x = t;
    int remaining = w - t;
    using R = Notification::Response;
    // This order fixes the places from left to right, whatever order the buttons were made visible
    // in.
    for (auto r : { R::Ok, R::Yes, R::No, R::Cancel, R::Close, R::Dismiss })
    {
        auto& b = getButton (r);
        if (!b.isVisible())
            continue;
        const int slot = juce::jmax (0, juce::jmin (60, remaining));
        b.setBounds (x + 4, 6, juce::jmax (0, slot - 8), juce::jmax (0, h - 12));
        x += slot;
        remaining -= slot;
    }
}

// ---------------------------------------------------------------------------------------------

ShowNotificationButton::ShowNotificationButton (std::shared_ptr<Notification> n, FooterBar& owner)
    : juce::Button ("Notification"),
      colour (colourForType (n != nullptr ? n->getType() : Notification::Type::Info)),
      notification (std::move (n)),
      footer (owner)
{
    // The shared radio group makes a click on one button switch off its siblings, so the row has
    // one selection, and clicking the selected button leaves it on.
    setClickingTogglesState (true);
    setRadioGroupId (1);
}

juce::Colour ShowNotificationButton::colourForType (Notification::Type type)
{
    switch (type)
    {
        case Notification::Type::Error: return errorColour;
        case Notification::Type::Question: return questionColour;
        default: return greyColour;
    }
}

void ShowNotificationButton::clicked() { footer.getNotificationArea().showNotification (notification); }

void ShowNotificationButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool isError = notification != nullptr && notification->getType() == Notification::Type::Error;
    const auto bounds = getLocalBounds();
    // Selected buttons are filled, the one under the mouse is filled with a lighter shade of its
    // own colour, and the rest have only an outline. The label turns dark on the selected fill to
    // stay readable.
    if (getToggleState())
    {
        g.setColour (isError ? errorColour : questionColour);
        g.fillRect (bounds);
    }
    else if (highlighted)
    {
        g.setColour (brightened (colour));
        g.fillRect (bounds);
    }
    else
    {
        g.setColour (isError ? errorColour : greyColour);
        g.drawRect (bounds, 1);
    }

    g.setColour (getToggleState() ? juce::Colour (0xff202020) : brightText);
    g.setFont (juce::Font (8.0f));
    // A missing notification becomes -1, which fails the range check, so no label is asked for and
    // the text stays empty.
    const auto type = notification != nullptr ? notification->getType() : (Notification::Type) -1;
    const bool known = (int) type >= 0 && (int) type <= 3;
    g.drawText (known ? Notification::getTypeLabel (type) : juce::String(), bounds, juce::Justification::centred, true);
}

// ---------------------------------------------------------------------------------------------

FooterBar::FooterBar (NotificationManager& m, const juce::String& siteAddress) : logo (siteAddress), manager (m)
{
    addAndMakeVisible (logo);
    addAndMakeVisible (notificationArea);
    manager.addChangeListener (this);

    tooltipLabel.setColour (SmallLabel::backgroundColourId, footerBackground);
    tooltipLabel.setColour (SmallLabel::textColourId, juce::Colour (0xffc8c8c8));
    tooltipLabel.setFont (pointFont ("Grotesk Text 55", 10.0f));
    // Without this the label would itself be the component under the mouse, and would block clicks
    // on what lies beneath it.
    tooltipLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (tooltipLabel);

    versionLabel.setFont (pointFont ("Grotesk Text 45", 12.0f));
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (SmallLabel::textColourId, greyColour);
    versionLabel.setText (juce::String ("Version ") + version, juce::dontSendNotification);
    addAndMakeVisible (versionLabel);

    startTimer (1000);
    // Notices that stand already (an editor opened after the processor raised them) show at once.
    sourceUpdated (manager);
}

FooterBar::~FooterBar()
{
    // Neither a change nor a timer tick may reach the footer once its members are being destroyed.
    manager.removeChangeListener (this);
    stopTimer();
}

void FooterBar::paint (juce::Graphics& g)
{
    g.fillAll (footerBackground);
    if (getWidth() > 0)
    {
        g.setColour (greyColour);
        g.fillRect (0, 0, getWidth(), 1);
    }
}

void FooterBar::resized()
{
    auto area = getLocalBounds();
    const int h = area.getHeight();
    // Cuts a slot off the right edge, never wider than what is left, so a narrow footer yields
    // empty slots instead of negative widths.
    auto take = [&area] (int width) { return area.removeFromRight (juce::jmax (0, juce::jmin (width, area.getWidth()))); };

    // Slots are taken from right to left, so the order of the calls sets the layout. At a width of
    // 800 the logo starts at 664 and the version at 564; after the gap of 108 and the left margin
    // of 12, r is 444.
    auto logoSlot = take (136);
    logo.setBounds (logoSlot.removeFromLeft (juce::jmin (112, logoSlot.getWidth())));
    versionLabel.setBounds (take (100));
    take (108);
    area.removeFromLeft (juce::jmin (12, area.getWidth()));
    const int r = area.getWidth();

    const int top = juce::jmin (16, h);
    // If the space is narrower than one button, the row moves left by half the shortfall: r = 32
    // gives x = 2 instead of 12.
    int x = 12 - (r < 52 ? (52 - r) / 2 : 0);
    for (auto& b : notificationButtons)
    {
        b->setBounds (x, (top - 12) / 2 + 2, 52, 12);
        x += 56;
    }

    const int areaY = top - 16;
    notificationArea.setBounds (12, areaY, juce::jmax (0, r - 80), juce::jmax (0, h - areaY));
    const int labelY = top - 12;
    tooltipLabel.setBounds (12, labelY, juce::jmax (0, r - 80), juce::jmax (0, h - labelY));
}

int FooterBar::importanceOf (const Notification& n)
{
    // Lower numbers sort further left and win the selection.
    switch (n.getType())
    {
        case Notification::Type::Error: return 0;
        case Notification::Type::Question: return 1;
        // A warning the user may wave away is advice about the machine or the host; one that stays
        // until its cause goes (the paired instrument unplugged) comes first.
        case Notification::Type::Warning: return n.getButtons() == Notification::Buttons::Dismiss ? 3 : 2;
        case Notification::Type::Info: return 4;
        default: return 5;
    }
}

void FooterBar::sourceUpdated (SafeChangeBroadcaster&)
{
    auto visible = manager.getVisibleNotifications();
    // A stable sort keeps the manager's order among notifications of equal rank, so they do not
    // swap places between updates.
    std::stable_sort (visible.begin(), visible.end(), [] (const auto& a, const auto& b) { return importanceOf (*a) < importanceOf (*b); });

    // The selection and the old notifications must be noted before the row is cleared, as both are
    // read from the buttons.
    int selected = -1;
    std::vector<std::shared_ptr<Notification>> before;
    for (size_t i = 0; i < notificationButtons.size(); ++i)
    {
        if (selected < 0 && notificationButtons[i]->getToggleState())
            selected = (int) i;
        before.push_back (notificationButtons[i]->notification);
    }

    // The answer buttons belong to the notification area, so an answer that leads here does not
    // destroy the button still handling its click.
    notificationButtons.clear();
    for (const auto& n : visible)
    {
        auto button = std::make_unique<ShowNotificationButton> (n, *this);
        addAndMakeVisible (*button);
        notificationButtons.push_back (std::move (button));
    }
    // The footer's size has not changed, so the new buttons get their bounds only through this
    // call.
    resized();

    // The mirror lies over the notification area with an opaque background: it steps aside while
    // notifications are pending, keeping its text for when they are gone.
    tooltipLabel.setVisible (notificationButtons.empty());

    if (notificationButtons.empty())
    {
        notificationArea.showNotification (nullptr);
        return;
    }
    // The selection keeps its place in the row, unless a notice that was not there before outranks
    // the one at that place: the first such (the most important) is selected instead.
    size_t k = selected >= 0 && (size_t) selected < notificationButtons.size() ? (size_t) selected : 0;
    // For example, a row of Warning and Info has Info selected at place 1. A new Error makes it
    // Error, Warning, Info: place 1 now holds the Warning, which the Error outranks, so k becomes
    // 0.
    for (size_t i = 0; i < notificationButtons.size(); ++i)
    {
        const auto& n = notificationButtons[i]->notification;
        if (std::find (before.begin(), before.end(), n) != before.end())
            continue;
        if (importanceOf (*n) < importanceOf (*notificationButtons[k]->notification))
            k = i;
        // The row is sorted, so any later newcomer ranks no higher than this one.
        break;
    }
    // Set silently, so the button's clicked does not run; the notification area is therefore told
    // directly.
    notificationButtons[k]->setToggleState (true, juce::dontSendNotification);
    notificationArea.showNotification (notificationButtons[k]->notification);
}

void FooterBar::timerCallback()
{
    // The mirror is hidden while notifications are pending, so there is nothing to refresh.
    if (!notificationButtons.empty())
        return;
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // The cast gives null both for no component and for one without tooltips; either way the
    // mirror is emptied below.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (under))
    {
        const auto tip = client->getTooltip();
        if (tip.isNotEmpty())
        {
            tooltipLabel.setText (tip, juce::dontSendNotification);
            tooltipLabel.setColour (SmallLabel::backgroundColourId, footerBackground);
            return;
        }
    }
    tooltipLabel.setText ({}, juce::dontSendNotification);
    // With no tip to show, the mirror also drops its background, so that it does not cover what
    // lies behind it.
    tooltipLabel.setColour (SmallLabel::backgroundColourId, juce::Colours::transparentBlack);
}
