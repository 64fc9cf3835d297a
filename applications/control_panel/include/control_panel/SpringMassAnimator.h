#pragma once
// Moves one number towards a target like a damped mass on a spring, one step per 33 ms tick.
#include <functional>
#include <juce_events/juce_events.h>
#include <memory>

class Spring
{
public:
    Spring (float stiffness, float damping) : stiffness (stiffness), damping (damping) {}
    virtual ~Spring() = default;
    virtual float force (float displacement, float velocity) const { return -(displacement * stiffness) - velocity * damping; }

    float stiffness;
    float damping;
};

class Mass
{
public:
    explicit Mass (float mass) : mass (mass) {}
    virtual ~Mass() = default;
    virtual float getMass() const { return mass; }
    virtual float acceleration (float force) const { return force / mass; }

    float mass;
};

class SpringMassAnimator : public juce::Timer
{
public:
    static constexpr int tickMilliseconds = 33;

    SpringMassAnimator() = default;
    ~SpringMassAnimator() override;

    /** Takes ownership of mass and spring; a running motion is finished first. */
    void animate (float from, float to, Mass* mass, Spring* spring, std::function<void (float)> onValue,
                  std::function<void()> onFinished = {});
    /** Ends the motion at its target. */
    void stop();

    /** One simulation step (the timer's callback). */
    void timerCallback() override;

    float getPosition() const { return position; }
    float getTarget() const { return target; }

private:
    std::function<void (float)> onValue;
    std::function<void()> onFinished;
    float position = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    std::unique_ptr<Mass> mass;
    std::unique_ptr<Spring> spring;
};
