#pragma once
// The control panel's modal message dialog: a title, a read-only message and one "OK" button, or
// "YES", "NO" and "CANCEL".
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class YesNoCancelDialogComponent : public juce::Component, public juce::Button::Listener
{
public:
    enum Response
    {
        yes = 0, // also the OK button
        no = 1,
        cancel = 2
    };

    YesNoCancelDialogComponent (int buttonSet, const juce::String& title, const juce::String& message,
                                std::function<void (Response)> onResponse);
    ~YesNoCancelDialogComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void visibilityChanged() override;

    juce::Label titleLabel;
    juce::TextEditor messageEditor;
    juce::OwnedArray<juce::TextButton> buttons;

private:
    int buttonSet;
    std::function<void (Response)> onResponse;
};

class YesNoCancelDialogWindow : public juce::DialogWindow
{
public:
    YesNoCancelDialogWindow (const juce::String& title, const juce::String& message,
                             std::function<void (YesNoCancelDialogComponent::Response)> onResponse);
    void closeButtonPressed() override;
};
