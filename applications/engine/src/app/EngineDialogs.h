#pragma once
// The engine's message boxes (title "Engine"). With TANDEMLINK_ENGINE_DIALOGS=stderr each box is one
// line on standard error, answered at once (No for questions), so the engine runs unattended.
#include <juce_core/juce_core.h>

#include <memory>

class EngineDialogs
{
public:
    enum class Icon
    {
        information,
        warning,
    };

    virtual ~EngineDialogs() = default;
    /** Blocks until dismissed. */
    virtual void showMessage (Icon icon, const juce::String& title, const juce::String& text) = 0;
    /** True for Yes. */
    virtual bool askYesNo (const juce::String& title, const juce::String& text) = 0;
};

class StderrEngineDialogs : public EngineDialogs
{
public:
    void showMessage (Icon icon, const juce::String& title, const juce::String& text) override;
    bool askYesNo (const juce::String& title, const juce::String& text) override;
};

class JuceEngineDialogs : public EngineDialogs
{
public:
    void showMessage (Icon icon, const juce::String& title, const juce::String& text) override;
    bool askYesNo (const juce::String& title, const juce::String& text) override;
};

/** The environment's choice: StderrEngineDialogs or JuceEngineDialogs. */
std::unique_ptr<EngineDialogs> createEngineDialogs();
