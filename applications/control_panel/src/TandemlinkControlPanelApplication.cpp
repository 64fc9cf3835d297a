/*
 * Starts and stops the control panel application in one of two modes. An elevated command line
 * writes the system audio device setting and quits with an exit code, without creating a window.
 * Otherwise a logger, a message pump and the main window are created in that order, and shutdown
 * releases the window and pump before closing the logger.
 */
#include "control_panel/TandemlinkControlPanelApplication.h"

#include "control_panel/AudioDeviceSetter.h"
#include "control_panel/CommandLine.h"
#include "control_panel/LookAndFeelWrapperComponent.h"
#include "win32/Elevation.h"
#include "win32/Registry.h"
#include "zandorix/SystemDescription.h"
#include "zandorix/ZandorixLogger.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool openGLDisabled()
{
    const char* value = std::getenv ("TANDEMLINK_NO_OPENGL");
    // Just the exact text 1 disables OpenGL; an unset variable, 0 or true leaves it enabled.
    return value != nullptr && std::strcmp (value, "1") == 0;
}
} // namespace

TandemlinkControlPanelApplication::TandemlinkControlPanelApplication()
{
    sharedPreferences = std::make_unique<GlobalPreferences> (true);
    crashHandler = std::make_unique<CrashHandler>();
}

TandemlinkControlPanelApplication::~TandemlinkControlPanelApplication()
{
    crashHandler.reset();
    sharedPreferences.reset();
    mainWindow.reset();
}

void TandemlinkControlPanelApplication::createLogger (const std::string& fileName)
{
    Zandorix::ZandorixLogger logger;
    // The settings come from sharedPreferences, which the constructor creates, so this can run
    // from the start of initialise.
    logger.readSettings (*sharedPreferences);
    try
    {
        logger.createLogger (Zandorix::ZandorixLogger::defaultFolder(), fileName);
    }
    catch (const Zandorix::ZandorixLogger::Exception&)
    {
        // If the log file cannot be created, output falls back to stdout, so the start-up lines
        // below still have a logger to go to.
        Zandorix::ZandorixLogger::createStdoutLogger();
    }
    TL_LOG_INFO ("Created logger. Project: {}, version: {}", applicationName, applicationVersion);
    TL_LOG_INFO ("{}", getSystemDescription().toStdString());
}

bool TandemlinkControlPanelApplication::runElevatedMode (const juce::String& commandLine)
{
    const auto arguments = control_panel::parseSystemAudioDeviceArguments (commandLine.toStdString());
    TL_LOG_DEBUG ("Trying to set system audio device with PID={}, UID={}.", arguments.productIdText, arguments.uidText);
    const bool written = AudioDeviceSetter::setSystemAudioDeviceUID (arguments.productId, arguments.uid);
    if (!written)
        TL_LOG_ERROR ("Failed in trying to set audio device with PID={}, UID={}.", arguments.productIdText, arguments.uidText);
    return written;
}

void TandemlinkControlPanelApplication::initialise (const juce::String& commandLine)
{
    win32::takeRegistryElevationFromUser();
    if (control_panel::isElevatedCommandLine (commandLine.toStdString()))
    {
        // The elevated run logs under its own file name, apart from the log of a normal run.
        createLogger ("TandemlinkControlPanelsystemAudioDevice.log");
        TL_LOG_INFO ("Starting TandemlinkControlPanel with command line: {}", commandLine.toStdString());
        // The exit code carries the result out of this process: 0 when the setting was written, 1
        // when it was not.
        setApplicationReturnValue (runElevatedMode (commandLine) ? 0 : 1);
        quit();
        // Leaving here keeps mainWindow and platformPump null. shutdown copes with that, since
        // resetting an empty pointer does nothing.
        return;
    }

    createLogger ("TandemlinkControlPanel.log");
    TL_LOG_INFO ("Starting TandemlinkControlPanel with command line: {}", commandLine.toStdString());
    platformPump = std::make_unique<Zandorix::Win32MessagePump>();
    mainWindow = std::make_unique<MainWindow> (commandLine, applicationPreferences, *sharedPreferences);
    auto& settings = applicationPreferences.getUserSettings();
    if (settings.getFile() != juce::File())
        mainWindow->restoreWindowStateFromString (settings.getValue ("WindowState", {}));
    mainWindow->centreWithSize (980, 624);
    mainWindow->setResizable (false, false);
}

void TandemlinkControlPanelApplication::shutdown()
{
    TL_LOG_INFO ("Shutting down TandemlinkControlPanel.");
    mainWindow.reset();
    platformPump.reset();
    // The logger goes last because destroying the window and pump may still write log lines.
    Zandorix::ZandorixLogger::shutdown();
}

TandemlinkControlPanelApplication::MainWindow::MainWindow (const juce::String& commandLine, ApplicationPreferences& applicationPreferences,
                                                           GlobalPreferences& sharedPreferences)
    : juce::DocumentWindow ("Zandorix TandemlinkControlPanel", juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, false)
{
    std::string uidText;
    selectedUid = control_panel::parseSelectedUid (commandLine.toStdString(), &uidText);
    // This test controls just the log line; selectedUid has been parsed already, with or without
    // the switch.
    if (commandLine.contains ("/i"))
        TL_LOG_INFO ("Select UID {} send from command line", uidText);
    setResizable (false, false);
    // The value 5 combines the minimise and close flags, so the fixed-size window gets no maximise
    // button.
    setTitleBarButtonsRequired (5, false);
    // The window owns this content and deletes it in clearContentComponent.
    setContentOwned (new LookAndFeelWrapperComponent (selectedUid, applicationPreferences, sharedPreferences), true);
    setUsingNativeTitleBar (true);
    if (!openGLDisabled())
    {
        openGLContext = std::make_unique<juce::OpenGLContext>();
        openGLContext->attachTo (*getContentComponent());
    }
    // The base constructor was told not to add the window to the desktop, so it appears here once
    // content, title bar and rendering are set up.
    addToDesktop();
    setVisible (true);
}

TandemlinkControlPanelApplication::MainWindow::~MainWindow()
{
    // The context is attached to the content component, so it must let go before that component is
    // deleted below.
    if (openGLContext != nullptr)
        openGLContext->detach();
    clearContentComponent();
}

void TandemlinkControlPanelApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
