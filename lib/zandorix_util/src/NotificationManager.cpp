#include "zandorix/NotificationManager.h"

#include <algorithm>

NotificationManager::NotificationManager() { startTimer (tickMilliseconds); }

NotificationManager::~NotificationManager()
{
    stopTimer();
    const juce::ScopedWriteLock wl (listLock);
    for (auto& n : notifications)
        if (n != nullptr)
            n->removeChangeListener (this);
    notifications.clear();
}

void NotificationManager::addNotification (std::shared_ptr<Notification> notification, bool show)
{
    if (notification == nullptr)
        return;
    {
        const juce::ScopedWriteLock wl (listLock);
        notification->addChangeListener (this);
        notifications.push_back (notification);
    }
    if (show)
        notification->show();
}

std::shared_ptr<std::future<Notification::Response>> NotificationManager::showNotification (std::shared_ptr<Notification> notification)
{
    if (notification == nullptr)
        return {};
    std::future<Notification::Response> future;
    {
        // Look up and append under one lock, so two callers cannot both add the same notification.
        const juce::ScopedWriteLock wl (listLock);
        if (std::find (notifications.begin(), notifications.end(), notification) != notifications.end())
            return {};
        future = notification->renewPromise();
        notification->addChangeListener (this);
        notifications.push_back (notification);
    }
    notification->show();
    return std::make_shared<std::future<Notification::Response>> (std::move (future));
}

std::vector<std::shared_ptr<Notification>> NotificationManager::getNotifications() const
{
    const juce::ScopedReadLock rl (listLock);
    return notifications;
}

std::vector<std::shared_ptr<Notification>> NotificationManager::getVisibleNotifications() const
{
    const juce::ScopedReadLock rl (listLock);
    std::vector<std::shared_ptr<Notification>> visible;
    for (auto& n : notifications)
        if (n != nullptr && n->isVisible())
            visible.push_back (n);
    return visible;
}

void NotificationManager::timerCallback()
{
    const juce::ScopedReadLock rl (listLock);
    for (auto& n : notifications)
    {
        if (n == nullptr || !n->getTimerFunction())
            continue;
        switch (n->getTimerFunction()())
        {
            case Notification::TimerFunctionResult::Show: n->show(); break;
            case Notification::TimerFunctionResult::Dismiss: n->dismiss(); break;
            case Notification::TimerFunctionResult::NoChange:
            default: break;
        }
    }

    // The only reader may take the write lock as well.
    const juce::ScopedWriteLock wl (listLock);
    std::stable_sort (notifications.begin(), notifications.end(),
                      [] (const auto& a, const auto& b)
                      {
                          if (a == nullptr || b == nullptr)
                              return a != nullptr && b == nullptr;
                          return static_cast<int> (a->getType()) < static_cast<int> (b->getType());
                      });
    notifications.erase (std::remove_if (notifications.begin(), notifications.end(),
                                         [this] (const auto& n)
                                         {
                                             const bool drop = n == nullptr || (!n->isVisible() && !n->isPersistent());
                                             if (drop && n != nullptr)
                                                 n->removeChangeListener (this);
                                             return drop;
                                         }),
                         notifications.end());
}

void NotificationManager::sourceUpdated (SafeChangeBroadcaster&) { sendChangeMessage ({}); }
