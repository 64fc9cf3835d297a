#include "zandorix/Notification.h"

#include "zandorix/ZandorixLogger.h"

#include <atomic>

namespace
{
std::atomic<Notification::Clock> testClock { nullptr };

juce::int64 now()
{
    if (auto clock = testClock.load())
        return clock();
    return juce::Time::currentTimeMillis();
}
} // namespace

Notification::Notification (const juce::String& text, Type t, const Buttons& b, bool isPersistent)
    : Notification ([text] { return text; }, t, b, isPersistent, {}, {})
{
}

Notification::Notification (TextFunction textFn, Type t, const Buttons& b, bool isPersistent, TimerFunction timerFn,
                            ResponseFunction responseFn)
    : type (t),
      buttons (b),
      textFunction (std::move (textFn)),
      timerFunction (std::move (timerFn)),
      responseFunction (std::move (responseFn)),
      persistent (isPersistent)
{
}

Notification::~Notification() = default;

void Notification::show()
{
    {
        std::lock_guard<std::mutex> guard (mutex);
        if (visible)
            return;
        visible = true;
        responseGiven = false;
        shownTime = now();
    }
    sendChangeMessage ({});
}

void Notification::dismiss()
{
    {
        std::lock_guard<std::mutex> guard (mutex);
        if (!visible)
            return;
        visible = false;
    }
    sendChangeMessage ({});
}

void Notification::setResponse (const Response& response)
{
    {
        std::lock_guard<std::mutex> guard (mutex);
        if (responseGiven)
        {
            TL_LOG_WARN ("Response already given");
            return;
        }
        responseGiven = true;
    }
    if (responseFunction)
        responseFunction (response);
    try
    {
        std::lock_guard<std::mutex> guard (mutex);
        promise.set_value (response);
    }
    catch (const std::future_error& e)
    {
        TL_LOG_ERROR ("Exception when trying to set promise: {}", e.what());
    }
}

std::future<Notification::Response> Notification::renewPromise()
{
    std::lock_guard<std::mutex> guard (mutex);
    promise = std::promise<Response>();
    futureTaken = true;
    return promise.get_future();
}

bool Notification::isVisible() const
{
    std::lock_guard<std::mutex> guard (mutex);
    return visible;
}

bool Notification::hasResponse() const
{
    std::lock_guard<std::mutex> guard (mutex);
    return responseGiven;
}

juce::int64 Notification::getShownTime() const
{
    std::lock_guard<std::mutex> guard (mutex);
    return shownTime;
}

juce::String Notification::getText() const { return textFunction ? textFunction() : juce::String ("ERROR"); }

juce::String Notification::getTypeLabel (Type t)
{
    static const char* const labels[] = { "Error", "Question", "Warning", "Info" };
    const int i = static_cast<int> (t);
    return i >= 0 && i <= 3 ? labels[i] : "";
}

juce::String Notification::getResponseLabel (Response r)
{
    static const char* const labels[] = { "Ok", "Cancel", "Yes", "No", "Close", "Dismiss" };
    const int i = static_cast<int> (r);
    return i >= 0 && i <= 5 ? labels[i] : "";
}

std::vector<Notification::Response> Notification::getResponses (Buttons b)
{
    switch (b)
    {
        case Buttons::Ok: return { Response::Ok };
        case Buttons::OkCancel: return { Response::Ok, Response::Cancel };
        case Buttons::YesNo: return { Response::Yes, Response::No };
        case Buttons::YesNoCancel: return { Response::Yes, Response::No, Response::Cancel };
        case Buttons::Close: return { Response::Close };
        case Buttons::Dismiss: return { Response::Dismiss };
        case Buttons::none:
        default: return {};
    }
}

void Notification::setClockForTesting (Clock clock) { testClock.store (clock); }
