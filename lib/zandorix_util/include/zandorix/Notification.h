#pragma once
// A notice shown to the user in an editor's footer: text, kind, the answers it offers, an optional
// timer function that decides at each manager tick whether it is shown or withdrawn, and an
// optional response function. The answer also fulfils a promise, so a worker thread can wait.
#include "zandorix/SafeChangeBroadcaster.h"

#include <functional>
#include <future>
#include <mutex>
#include <vector>

class Notification : public SafeChangeBroadcaster
{
public:
    enum class Type : int
    {
        Error = 0,
        Question = 1,
        Warning = 2,
        Info = 3,
    };

    enum class Response : int
    {
        Ok = 0,
        Cancel = 1,
        Yes = 2,
        No = 3,
        Close = 4,
        Dismiss = 5,
    };

    enum class Buttons : int
    {
        none = 0,
        Ok = 1,
        OkCancel = 2,
        YesNo = 3,
        YesNoCancel = 4,
        Close = 5,
        Dismiss = 6,
    };

    enum class TimerFunctionResult : int
    {
        NoChange = 0,
        Show = 1,
        Dismiss = 2,
    };

    using TextFunction = std::function<juce::String()>;
    using TimerFunction = std::function<TimerFunctionResult()>;
    using ResponseFunction = std::function<void (Response)>;
    /** Milliseconds since 1970 (UTC). */
    using Clock = juce::int64 (*)();

    Notification (const juce::String& text, Type type, const Buttons& buttons, bool persistent);
    Notification (TextFunction textFunction, Type type, const Buttons& buttons, bool persistent, TimerFunction timerFunction,
                  ResponseFunction responseFunction);
    /** A future still waiting receives the broken-promise error. */
    ~Notification() override;

    /** Becomes visible (fresh showing: no response given yet, shown time now) and announces it. */
    void show();
    /** Becomes invisible and announces it. */
    void dismiss();
    /** The user's answer, once per showing (message thread): calls the response function and
        fulfils the promise; a second answer is logged and ignored. */
    void setResponse (const Response& response);

    /** Replaces the promise with a fresh one (a future of the old one gets broken-promise) and
        returns its future. */
    std::future<Response> renewPromise();

    Type getType() const { return type; }
    Buttons getButtons() const { return buttons; }
    bool isPersistent() const { return persistent; }
    bool isVisible() const;
    bool hasResponse() const;
    juce::int64 getShownTime() const;
    /** The text to show; "ERROR" when there is no text function. */
    juce::String getText() const;
    const TimerFunction& getTimerFunction() const { return timerFunction; }

    static juce::String getTypeLabel (Type type);
    static juce::String getResponseLabel (Response response);
    /** The responses a set of buttons offers, in button order. */
    static std::vector<Response> getResponses (Buttons buttons);

    /** Replaces the clock behind the shown time (tests); nullptr restores the system clock. */
    static void setClockForTesting (Clock clock);

private:
    const Type type;
    const Buttons buttons;
    const TextFunction textFunction;
    const TimerFunction timerFunction;
    const ResponseFunction responseFunction;
    mutable std::mutex mutex;
    std::promise<Response> promise;
    bool futureTaken = false;
    bool visible = false;
    bool responseGiven = false;
    const bool persistent;
    juce::int64 shownTime = 0;
};
