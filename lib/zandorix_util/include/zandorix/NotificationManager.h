#pragma once
// The list of an editor's notifications: polls their timer functions once a second, keeps them
// ordered by type (errors first) and drops those that are neither visible nor persistent, and
// passes every change of any of them on to its own listeners (the views).
#include "zandorix/Notification.h"

#include <memory>
#include <vector>

class NotificationManager : public SafeChangeBroadcaster, public SafeChangeListener, public juce::Timer
{
public:
    static constexpr int tickMilliseconds = 1000;

    NotificationManager();
    ~NotificationManager() override;

    /** Appends the notification (listening to it) and shows it if asked. */
    void addNotification (std::shared_ptr<Notification> notification, bool show);

    /** Shows a notification that is not in the list yet, with a fresh promise, and returns the
        future of its answer; an empty pointer when it is in the list already. */
    std::shared_ptr<std::future<Notification::Response>> showNotification (std::shared_ptr<Notification> notification);

    /** A copy of the list, in list order. */
    std::vector<std::shared_ptr<Notification>> getNotifications() const;
    /** The visible notifications, in list order. */
    std::vector<std::shared_ptr<Notification>> getVisibleNotifications() const;

    /** The tick (message thread): timer functions, sorting by type, pruning. */
    void timerCallback() override;

    void sourceUpdated (SafeChangeBroadcaster& source) override;

private:
    std::vector<std::shared_ptr<Notification>> notifications;
    juce::ReadWriteLock listLock;
};
