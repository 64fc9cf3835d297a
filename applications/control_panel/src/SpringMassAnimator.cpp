/*
 * Moves a number from one value to another with a damped spring, one step per timer tick,
 * reporting positions through a callback. Ending a run, early or not, goes through stop(), which
 * lands on the exact target and then reports completion.
 */
#include "control_panel/SpringMassAnimator.h"

#include <cmath>

SpringMassAnimator::~SpringMassAnimator() { stopTimer(); }

// Takes ownership of both raw pointers. A run in progress is finished first, so its callbacks fire
// before the new ones replace them.
void SpringMassAnimator::animate (float from, float to, Mass* newMass, Spring* newSpring, std::function<void (float)> valueCallback,
                                  std::function<void()> finishedCallback)
{
    if (isTimerRunning())
        stop();
    onValue = std::move (valueCallback);
    onFinished = std::move (finishedCallback);
    position = from;
    target = to;
    velocity = 0.0f;
    mass.reset (newMass);
    spring.reset (newSpring);
    if (onValue)
        onValue (position);
    startTimer (tickMilliseconds);
}

void SpringMassAnimator::stop()
{
    stopTimer();
    position = target;
    if (onValue)
        onValue (target);
    if (onFinished)
    {
        // Moved out and cleared before the call, so it runs once and may start another animation
        // without overwriting the function being executed.
        auto finished = std::move (onFinished);
        onFinished = nullptr;
        finished();
    }
}

void SpringMassAnimator::timerCallback()
{
    if (mass == nullptr || spring == nullptr)
    {
        stop();
        return;
    }
    const float displacement = position - target;
    velocity = velocity + mass->acceleration (spring->force (displacement, velocity));
    position = position + velocity;
    if (std::abs (displacement) < 0.05f && velocity < 0.001f)
        stop();
    else if (onValue)
        onValue (position);
}
