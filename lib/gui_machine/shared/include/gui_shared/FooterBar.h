#pragma once

#include "gui_machine/ActionButton.h"
#include "gui_machine/Icons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/ZandorixImageLogoComponent.h"
#include "zandorix/NotificationManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class FooterBar;

/** The text and answer buttons of the selected notification. */
class FooterNotificationComponent : public juce::Component, public juce::Button::Listener
{
public:
    FooterNotificationComponent();
    ~FooterNotificationComponent() override;

    /** Shows a notification (empty: nothing); showing the one already shown changes nothing. */
    void showNotification (std::shared_ptr<Notification> notification);
    const std::shared_ptr<Notification>& getShownNotification() const noexcept { return shown; }

    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** The answer buttons in response code order: Ok, Cancel, Yes, No, Close, Dismiss. */
    ActionButton& getButton (Notification::Response response);

    SmallLabel text;

private:
    void clear();

    std::shared_ptr<Notification> shown;
    std::array<ActionButton, 6> buttons { ActionButton ("Ok"), ActionButton ("Cancel"), ActionButton ("Yes"),
                                          ActionButton ("No"), ActionButton ("Close"),  ActionButton ("Dismiss") };
};

/** One small selector per pending notification; the footer's row holds one of them on. */
class ShowNotificationButton : public juce::Button
{
public:
    ShowNotificationButton (std::shared_ptr<Notification> notification, FooterBar& footer);

    static juce::Colour colourForType (Notification::Type type);

    void clicked() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const juce::Colour colour;
    const std::shared_ptr<Notification> notification;

private:
    FooterBar& footer;
};

/** The strip along the bottom of every editor: notification selectors (the most important first),
    the selected notification, the version and the logo; without notifications the text area mirrors
    the hovered tooltip. */
class FooterBar : public juce::Component, public SafeChangeListener, public juce::Timer
{
public:
    static constexpr const char* version = "2.0.47.1";
    static constexpr int height = 40;

    explicit FooterBar (NotificationManager& manager, const juce::String& siteAddress = zandorix::ZandorixImageLogoComponent::websiteUrl);
    ~FooterBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    /** Rank of a notice in the row, most important (0) first: errors, questions, warnings about the
        instrument, warnings the user may dismiss (advice about the machine), then information. */
    static int importanceOf (const Notification& notification);

    const std::vector<std::unique_ptr<ShowNotificationButton>>& getNotificationButtons() const noexcept { return notificationButtons; }
    FooterNotificationComponent& getNotificationArea() noexcept { return notificationArea; }

    SmallLabel tooltipLabel;

private:
    std::vector<std::unique_ptr<ShowNotificationButton>> notificationButtons;

public:
    zandorix::ZandorixImageLogoComponent logo;

private:
    NotificationManager& manager;

    FooterNotificationComponent notificationArea;

public:
    SmallLabel versionLabel;
};
