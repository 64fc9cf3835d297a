#pragma once
// The control panel program: the window mode, or the window-less elevated mode that writes the system
// audio device and quits with 0 when it was written and 1 when not.
#include "zandorix/ApplicationPreferences.h"
#include "zandorix/CrashHandler.h"
#include "zandorix/GlobalPreferences.h"

#include "zandorix/Win32MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>
#include <memory>

class TandemlinkControlPanelApplication : public juce::JUCEApplication
{
public:
    static constexpr const char* applicationName = "Control Panel";
    static constexpr const char* applicationVersion = "2.0.47.1";

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& commandLine, ApplicationPreferences& applicationPreferences, GlobalPreferences& sharedPreferences);
        ~MainWindow() override;
        void activeWindowStatusChanged() override {}
        void closeButtonPressed() override;

        uint64_t selectedUid = 0;

    private:
        std::unique_ptr<juce::OpenGLContext> openGLContext;
    };

    TandemlinkControlPanelApplication();
    ~TandemlinkControlPanelApplication() override;

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return applicationVersion; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** The elevated mode's work: parse, log, write; true when written. */
    static bool runElevatedMode (const juce::String& commandLine);

private:
    void createLogger (const std::string& fileName);

    // Serves the platform window queue of the message thread (the device listener's timer and device
    // changes); made before the window.
    std::unique_ptr<Zandorix::Win32MessagePump> platformPump;
    std::unique_ptr<MainWindow> mainWindow;
    ApplicationPreferences applicationPreferences { applicationName };
    std::unique_ptr<GlobalPreferences> sharedPreferences;
    std::unique_ptr<CrashHandler> crashHandler;
};
