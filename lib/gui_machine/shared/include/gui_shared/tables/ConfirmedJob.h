#pragma once

#include <functional>
#include <memory>

#include <juce_core/juce_core.h>

#include "zandorix/NotificationManager.h"

class CommonAudioProcessor;

/** Where a table asks a Yes/No question and runs what the answer allows: the question goes to the
    notifications; the job waits on `jobs` (or is handed to `addJob`) and acts only while the owner
    lives (`ownerAlive` when set, else while `alive` has not expired). */
struct ConfirmationServices
{
    NotificationManager* notifications = nullptr;
    juce::ThreadPool* jobs = nullptr;
    std::weak_ptr<void> alive;
    std::function<bool (const juce::String& name, std::function<void (juce::ThreadPoolJob*)>)> addJob;
    std::function<bool()> ownerAlive;
};

/** Shows the question and adds a job that waits for the answer in one-second slices (returning at
    once when asked to stop) and, on Yes while the owner lives, calls onYes on the job's thread.
    Exceptions are logged and end the job. False when nothing could be asked. */
bool askThenRun (const ConfirmationServices&, const juce::String& question, const juce::String& jobName, std::function<void()> onYes);

/** Yes/No questions through the processor's notifications, their jobs on its job pool; the jobs act
    only while the processor lives. */
ConfirmationServices processorConfirmations (CommonAudioProcessor& processor);
