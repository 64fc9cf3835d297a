/*
 * Asks a yes/no question and runs an action on a background job if the answer is yes. The caller
 * returns at once; the job waits for the answer, checks that the owner still exists and then acts.
 */
#include "gui_shared/tables/ConfirmedJob.h"

#include <chrono>
#include <exception>

#include "plugin_base/CommonAudioProcessor.h"
#include "zandorix/Job.h"
#include "zandorix/ZandorixLogger.h"

// Returns false if a needed service, the action or the answer handle is missing, or if the job is
// not accepted. True means the job was queued, not that the user agreed.
bool askThenRun (const ConfirmationServices& services, const juce::String& question, const juce::String& jobName,
                 std::function<void()> onYes)
{
    if (services.notifications == nullptr || (services.jobs == nullptr && !services.addJob) || !onYes)
        return false;
    auto notification = std::make_shared<Notification> (question, Notification::Type::Question, Notification::Buttons::YesNo, false);
    auto answer = services.notifications->showNotification (notification);
    if (answer == nullptr)
        return false;
    auto work = [answer, alive = services.alive, ownerAlive = services.ownerAlive, onYes = std::move (onYes)] (juce::ThreadPoolJob* job)
    {
        try
        {
            // Waits in one-second slices so a request to stop the job is noticed while the
            // question is still open.
            while (answer->wait_for (std::chrono::seconds (1)) != std::future_status::ready)
                if (job != nullptr && job->shouldExit())
                    return;
            if (answer->get() != Notification::Response::Yes)
                return;
            // Without an ownerAlive function the weak pointer decides, and one that was never set
            // counts as a dead owner.
            if (ownerAlive ? !ownerAlive() : alive.lock() == nullptr)
                return;
            onYes();
        }
        catch (const std::future_error&)
        {
            // the question went away unanswered
        }
        catch (const std::exception& e)
        {
            TL_LOG_ERROR ("Error: {}", e.what());
        }
        catch (...)
        {
            TL_LOG_ERROR ("Unexpected exception!");
        }
    };
    if (services.jobs != nullptr)
    {
        services.jobs->addJob (new Job (jobName, std::move (work)), true);
        return true;
    }
    return services.addJob (jobName, std::move (work));
}

ConfirmationServices processorConfirmations (CommonAudioProcessor& processor)
{
    // Held weakly, so these services may outlive the processor: adding a job then returns false.
    juce::WeakReference<CommonAudioProcessor> owner (&processor);
    ConfirmationServices services;
    services.notifications = &processor.getNotificationManager();
    services.addJob = [owner] (const juce::String& name, std::function<void (juce::ThreadPoolJob*)> job)
    {
        auto* p = owner.get();
        return p != nullptr && p->addJob (name.toStdString(), std::move (job));
    };
    services.ownerAlive = [owner] { return owner.get() != nullptr; };
    return services;
}
