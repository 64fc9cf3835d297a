#include "gui_standalone/zandorix_StandaloneFilterApp.h"

#include "zandorix/MMCSS/ScopedThreadCharacteristics.h"
#include "zandorix/SystemDescription.h"
#include "zandorix/ZandorixLogger.h"

#include "win32/KnownFolders.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zandorix
{
namespace
{
std::atomic<int> quitSignalFd { -1 };

void onQuitSignal (int)
{
    const int fd = quitSignalFd.load();
    if (fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
}
} // namespace

juce::String StandaloneFilterApp::modelName = "Korrim";
juce::uint32 StandaloneFilterApp::windowColour = 0xff0078a8;

juce::PropertiesFile::Options makeSettingsFileOptions (const juce::String& model)
{
    juce::PropertiesFile::Options o;
    o.applicationName = model;
    o.filenameSuffix = ".settings";
    o.folderName = "Zandorix Tandemlink/Standalone";
    // The framework's Linux folder is relative to the home folder: use the application data folder
    // that every other settings file of the system lives in.
    if (const auto appData = win32::SHGetFolderPath (win32::Csidl::AppData))
        o.folderName = juce::String ((*appData / "Zandorix Tandemlink" / "Standalone").string());
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

StandaloneFilterApp::StandaloneFilterApp()
{
    quitFunction = [] { juce::JUCEApplicationBase::quit(); };
    // The handlers are left alone under a debugger (the handler object checks).
    crashHandler = std::make_unique<CrashHandler>();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    appProperties.setStorageParameters (makeSettingsFileOptions (modelName));
    options.maxBufferSize = 512;
    // No process priority class here: the message thread asks the scheduler for real-time audio
    // scheduling instead.
    try
    {
        realtime =
            std::make_unique<ScopedThreadCharacteristics> (ScopedThreadCharacteristics::ProAudio, ScopedThreadCharacteristics::Normal);
    }
    catch (const std::exception&)
    {
        realtime.reset();
    }
}

StandaloneFilterApp::~StandaloneFilterApp()
{
    removeQuitSignals();
    if (crashHandler != nullptr)
        crashHandler->restorePreviousHandlers();
    mainWindow.reset();
    realtime.reset();
}

const juce::String StandaloneFilterApp::getApplicationName() { return modelName; }

void StandaloneFilterApp::initialise (const juce::String&)
{
    installQuitSignals();
    Zandorix::ZandorixLogger logger;
    logger.readSettings (globalPreferences);
    logger.initialize ((modelName + "_standalone.log").toStdString());
    TL_LOG_INFO ("Tandemlink version: {}", standaloneVersion);
    TL_LOG_INFO ("{}", getSystemDescription().toStdString());
    TL_LOG_INFO ("Real-time priority {}", realtime != nullptr && realtime->hasTask() ? "granted" : "not granted");

    mainWindow.reset (createWindow());
    mainWindow->onQuit = [this] { quitFunction(); };
    mainWindow->setVisible (true);
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    return new StandaloneFilterWindow (getApplicationName(), juce::Colour (windowColour), appProperties.getUserSettings(), &options);
}

void StandaloneFilterApp::shutdown()
{
    removeQuitSignals();
    mainWindow.reset();
    appProperties.saveIfNeeded();
    Zandorix::ZandorixLogger::shutdown();
}

void StandaloneFilterApp::systemRequestedQuit()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }
    quitFunction();
}

void StandaloneFilterApp::installQuitSignals()
{
    if (signalPipe[0] >= 0 || ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    quitSignalFd.store (signalPipe[1]);
    juce::LinuxEventLoop::registerFdCallback (signalPipe[0],
                                              [this] (int fd)
                                              {
                                                  char buffer[16];
                                                  while (::read (fd, buffer, sizeof (buffer)) > 0)
                                                  {
                                                  }
                                                  systemRequestedQuit();
                                              });
    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGTERM, &action, nullptr);
    ::sigaction (SIGINT, &action, nullptr);
}

void StandaloneFilterApp::removeQuitSignals()
{
    if (signalPipe[0] < 0)
        return;
    std::signal (SIGTERM, SIG_DFL);
    std::signal (SIGINT, SIG_DFL);
    quitSignalFd.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
    ::close (signalPipe[0]);
    ::close (signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

juce::JUCEApplicationBase* createStandaloneFilterApp() { return new StandaloneFilterApp(); }

int runStandalone (const char* model, juce::uint32 colour, int argc, char* argv[])
{
    StandaloneFilterApp::modelName = model;
    StandaloneFilterApp::windowColour = colour;
    juce::JUCEApplicationBase::createInstance = &createStandaloneFilterApp;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
} // namespace zandorix
