#pragma once
// The standalone editor programs' application: settings file, crash handlers, priority, log,
// main window.

#include "gui_standalone/StandaloneOptions.h"
#include "gui_standalone/zandorix_StandaloneFilterWindow.h"

#include "zandorix/CrashHandler.h"
#include "zandorix/GlobalPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ScopedThreadCharacteristics;

namespace zandorix
{
/** The program's settings file options: "<model>.settings" in "Zandorix Tandemlink/Standalone" under
    the user's application data folder. */
juce::PropertiesFile::Options makeSettingsFileOptions (const juce::String& modelName);

/** The version every standalone program reports. */
constexpr const char* standaloneVersion = "2.0.47.1";

class StandaloneFilterApp : public juce::JUCEApplication
{
public:
    StandaloneFilterApp();
    ~StandaloneFilterApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override { return standaloneVersion; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    virtual StandaloneFilterWindow* createWindow();

    StandaloneFilterWindow* getMainWindow() const { return mainWindow.get(); }
    juce::ApplicationProperties& getAppProperties() { return appProperties; }
    bool crashHandlersInstalled() const { return crashHandler != nullptr && crashHandler->isInstalled(); }

    /** What a granted quit does (the framework's quit); tests replace it. */
    std::function<void()> quitFunction;

    /** The model name, the window colour: set once per program by its entry point. */
    static juce::String modelName;
    static juce::uint32 windowColour;

private:
    void installQuitSignals();
    void removeQuitSignals();

    juce::ApplicationProperties appProperties;
    GlobalPreferences globalPreferences { true };
    StandaloneOptions options;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<CrashHandler> crashHandler;
    std::unique_ptr<ScopedThreadCharacteristics> realtime;
    int signalPipe[2] = { -1, -1 };
};

juce::JUCEApplicationBase* createStandaloneFilterApp();

/** Runs a standalone program: installs the factory and returns the framework's main. */
int runStandalone (const char* modelName, juce::uint32 windowColour, int argc, char* argv[]);
} // namespace zandorix
