/*
 * Lets a test decide what the network and the native tray answer, then read back what was asked of
 * them. The client's state lives in a separate Shared block, because the client is handed over as
 * a unique_ptr while the test goes on reading the record. That block is locked since requests may
 * come from a worker thread; the tray recorder has no lock.
 */
#pragma once
// Recording stand-ins for the tray's native icon and the HTTP client.
#include "ui/HttpClient.h"
#include "ui/TrayIcon.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace uitest
{
/** Answers every GET with a fixed body and records the addresses. A blocked client holds each
    request until released. */
class RecordingHttpClient : public HttpClientIfc
{
public:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> urls;
        std::string body;
        bool blocked = false;
        int inFlight = 0;

        // Returns a copy, so the caller can compare it without holding the mutex.
        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return urls;
        }
        // The lock is released before the notification, so a woken get() does not run straight
        // into it.
        void release()
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                blocked = false;
            }
            changed.notify_all();
        }
    };

    explicit RecordingHttpClient (std::shared_ptr<Shared> shared) : shared (std::move (shared)) {}

    // The address is recorded only after the wait, so a held request shows in inFlight but not yet
    // in snapshot(). The first notification lets a test that waits on changed notice the request's
    // arrival.
    std::string get (const std::string& url) override
    {
        std::unique_lock<std::mutex> lock (shared->mutex);
        ++shared->inFlight;
        shared->changed.notify_all();
        shared->changed.wait (lock, [this] { return !shared->blocked; });
        shared->urls.push_back (url);
        --shared->inFlight;
        return shared->body;
    }

private:
    std::shared_ptr<Shared> shared;
};

/** Records what the tray shows; the icon exists once a valid image was set. */
class RecordingTrayNative : public TrayIconIfc
{
public:
    struct Balloon
    {
        juce::String title, text;
    };

    // An invalid image counts as removal: the variant passed along is ignored and -1 is recorded.
    void setIconImage (const juce::Image& image, int variant) override
    {
        exists = image.isValid();
        variants.push_back (exists ? variant : -1);
    }
    bool iconExists() const override { return exists; }
    void setTooltip (const juce::String& text) override { tooltips.push_back (text); }
    void showBalloon (const juce::String& title, const juce::String& text) override { balloons.push_back ({ title, text }); }
    // Shows nothing and returns at once; the test calls menuResult later in place of the user.
    void showMenu (const juce::PopupMenu& m, std::function<void (int)> onResult) override
    {
        menu = m;
        menuResult = std::move (onResult);
    }
    // Title and text are joined with a bar so that one string comparison covers both.
    bool askQuestion (const juce::String& title, const juce::String& text) override
    {
        questions.push_back (title + "|" + text);
        return answer;
    }

    // Keeps exists, so the icon counts as still present afterwards, and also keeps the menu, the
    // questions and the answer.
    void clear()
    {
        variants.clear();
        tooltips.clear();
        balloons.clear();
    }

    bool exists = false;
    std::vector<int> variants; ///< -1 for a removal
    std::vector<juce::String> tooltips;
    std::vector<Balloon> balloons;
    juce::PopupMenu menu;
    std::function<void (int)> menuResult;
    std::vector<juce::String> questions;
    bool answer = false;
};

inline ConnectedDeviceInfo row (const juce::String& name, EngineDeviceStatus status, uint32_t productId = 8,
                                const juce::String& os = "1.40")
{
    ConnectedDeviceInfo r;
    r.name = name;
    r.productId = productId;
    r.osVersion = os;
    r.status = status;
    return r;
}
} // namespace uitest
