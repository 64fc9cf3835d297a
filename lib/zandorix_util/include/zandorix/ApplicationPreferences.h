#pragma once
// A standalone editor's own settings file "<Model>.settings" in the user's "Zandorix Tandemlink"
// folder (the all-users file of that name behind it), written 3 seconds after the last change.
// Every change of the file is announced with the identifier "ApplicationPreferences".
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class ApplicationPreferences : public SafeChangeBroadcaster, public juce::ChangeListener
{
public:
    static constexpr int saveDelayMilliseconds = 3000;
    static const juce::Identifier changeId;

    explicit ApplicationPreferences (const juce::String& modelName);
    ~ApplicationPreferences() override;

    /** The user's settings file (never null). */
    juce::PropertiesFile& getUserSettings();
    /** The all-users file behind it (read only). */
    juce::PropertiesFile& getCommonSettings();

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    std::unique_ptr<juce::PropertiesFile> commonFile;
    std::unique_ptr<juce::PropertiesFile> userFile;
};
