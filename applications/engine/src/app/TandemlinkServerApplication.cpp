/*
 * Runs the engine from start to end in one of two roles. initialise() reads the command line and
 * the environment, then hands over to startSlave() or startMaster(), which create the log and the
 * objects of that role. Failures while starting end in a quit, except that a master whose
 * streaming driver fails stays up without its master process. Later events arrive as callbacks:
 * device rows and style changes go to the tray, and waking restarts the streaming library.
 * shutdown() takes down the role's objects before the message pump and the logger.
 */
#include "app/SlaveReportToken.h"
#include "app/TandemlinkServerApplication.h"

#include "app/DeviceModels.h"
#include "app/EngineVersion.h"
#include "driver/DurnavelDeviceDriver.h"
#include "master/ThreadedKeyValueSender.h"
#include "ui/TrayIcon.h"

#include "zandorix/SystemDescription.h"

#include <fmt/format.h>

#include <cstdlib>
#include <iostream>

TandemlinkServerApplication::TandemlinkServerApplication()
    : applicationPreferences (kEngineApplicationName),
      globalPreferences (std::make_unique<GlobalPreferences> (true)),
      dialogs (createEngineDialogs())
{
}

// The detector stops before the tray that its callback uses, the tray goes before the preferences
// it was built on, and the server before the master process it was given. After shutdown() the
// slave and master pointers are already null.
TandemlinkServerApplication::~TandemlinkServerApplication()
{
    crashHandler.restorePreviousHandlers();
    osInterfaceStyleDetector.stop();
    trayIcon.reset();
    // Only when it was installed: asking for the desktop creates it, and with it the displays, whose
    // scale the framework reads through the desktop's settings programs (they write the user's cache).
    if (lookAndFeelInstalled)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    globalPreferences.reset();
    slaveProcess.reset();
    connectionServer.reset();
    masterProcess.reset();
}

const juce::String TandemlinkServerApplication::getApplicationName() { return kEngineApplicationName; }
const juce::String TandemlinkServerApplication::getApplicationVersion() { return kEngineVersion; }

std::string TandemlinkServerApplication::makeSlaveLogFileName (const CommandLineArguments& a)
{
    // A product id without a model code and uid 6699 give "slave_process_Undefined_uid_1a2b.log".
    return fmt::format ("slave_process_{}_uid_{:x}.log", getDeviceModelCode ((uint32_t) a.productId), a.uid);
}

void TandemlinkServerApplication::initialise (const juce::String&)
{
    // The driver client library's hidden windows live on this thread: their queue is served here.
    messagePump = std::make_unique<Zandorix::Win32MessagePump>();
    auto arguments = parseCommandLine (processArguments());
    // Taken in both roles before either starts, so a master also drops a token left in its
    // environment.
    arguments.reportToken = takeSlaveReportToken();
    logSettings.readSettings (*globalPreferences);
    if (arguments.isSlave())
        startSlave (arguments);
    else
        startMaster (arguments);
}

void TandemlinkServerApplication::startSlave (const CommandLineArguments& a)
{
    // Checked before the logger exists: a bad command line must not create a log file named after
    // an instrument it does not describe. The error goes to standard error.
    if (!a.isValidSlave())
    {
        std::cerr << badSlaveArgumentsText << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }
    try
    {
        // Comes before the instrument is opened: the file name holds model code and uid, and a
        // logger exception is read below as a second slave for the same instrument, which must
        // leave quietly.
        logSettings.createLogger (Zandorix::ZandorixLogger::defaultFolder(), makeSlaveLogFileName (a));
        hasLogger = true;
        TL_LOG_INFO ("SLAVE PROCESS START. Tandemlink version: {}", kEngineVersion);
        TL_LOG_INFO ("{}", getSystemDescription().toStdString());
        TL_LOG_INFO ("Opening {} device UID={:x} with bufferSize={} Using base server port {}", getDeviceTypeName ((uint32_t) a.productId),
                     a.uid, a.bufferSize, a.baseServerPort);
        // SlaveProcess handles its own failures and calls this function from inside its
        // constructor, before slaveProcess is set. That works because quitting only posts a
        // message, so shutdown() runs after this method has returned.
        slaveProcess = std::make_unique<SlaveProcess> (a, [this] { systemRequestedQuit(); });
    }
    catch (const Zandorix::ZandorixLogger::Exception&)
    {
        quit(); // another slave serves this instrument
    }
    catch (const std::runtime_error& e)
    {
        const std::string text = e.what();
        TL_LOG_ERROR ("std:runtime_error: Could not start slave process: {}", text.empty() ? "Unknown exception" : text);
        quit();
    }
    catch (...)
    {
        TL_LOG_ERROR ("Exception: could not start as slave process (maybe bad command line args)!");
        quit();
    }
}

void TandemlinkServerApplication::startMaster (const CommandLineArguments& a)
{
    // A start flagged as automatic ends here, before any log or tray exists, when the preference
    // is off; other starts go on regardless.
    if (a.isAutoStarted && !globalPreferences->getAutoStartEngine())
    {
        quit();
        return;
    }
    try
    {
        const bool display = hasDisplay();
        if (display)
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            lookAndFeelInstalled = true;
            TrayIcon::Seams seams;
            seams.panelActions.askYesNo = [this] (const juce::String& title, const juce::String& text)
            { return dialogs->askYesNo (title, text); };
            trayIcon = std::make_unique<TrayIcon> (*globalPreferences, getUpdateEndpoint(), seams);
        }
        // The tray must exist by now: start() reports the style at once, interfaceStyleChanged()
        // drops it without a tray, and an unchanged style is not reported again.
        osInterfaceStyleDetector.start();
        logSettings.createLogger (Zandorix::ZandorixLogger::defaultFolder(), masterLogFileName);
        hasLogger = true;
        TL_LOG_INFO ("MASTER PROCESS START. Tandemlink version: {}", kEngineVersion);
        TL_LOG_INFO ("{}", getSystemDescription().toStdString());
        if (!display)
            TL_LOG_INFO ("No display: running without tray icon and status window");
        masterProcess = createMasterProcess (a.testMode, a.testDuration, *this);
        connectionServer = std::make_unique<MasterSlaveConnectionServer> (*masterProcess);
        // Listens on loopback, so only processes on this machine can connect. A socket already
        // bound is taken below as another running engine.
        connectionServer->start ("127.0.0.1");
    }
    catch (const MasterSlaveConnectionServer::SocketAlreadyBoundException& e)
    {
        TL_LOG_ERROR ("Exception: {}", e.what());
        connectionServer.reset();
        dialogs->showMessage (EngineDialogs::Icon::information, kEngineApplicationName, alreadyRunningText);
        quit();
    }
    catch (const MasterProcess::InitDriverException& e)
    {
        TL_LOG_ERROR ("Exception: {}", e.what());
        // The server was given the master process and so goes first. With both gone the
        // application keeps running, and resumed() finds no master process to restart.
        connectionServer.reset();
        masterProcess.reset();
        dialogs->showMessage (EngineDialogs::Icon::warning, kEngineApplicationName, e.what()); // stays in the tray
    }
    catch (const Zandorix::ZandorixLogger::Exception&)
    {
        dialogs->showMessage (EngineDialogs::Icon::information, kEngineApplicationName, alreadyRunningText);
        quit();
    }
    catch (const std::exception& e)
    {
        TL_LOG_ERROR ("Unhandled exception: {}", e.what());
        dialogs->showMessage (EngineDialogs::Icon::warning, kEngineApplicationName, juce::String ("Unhandled exception:\n") + e.what());
        quit();
    }
    catch (...)
    {
        TL_LOG_ERROR ("Exception: Unknown error!");
        dialogs->showMessage (EngineDialogs::Icon::warning, kEngineApplicationName, "Unknown error!");
        quit();
    }
}

std::unique_ptr<MasterProcess> TandemlinkServerApplication::createMasterProcess (bool testMode, const std::optional<int64_t>& testDuration,
                                                                                 MasterProcess::Listener& listener)
{
    auto usageEvents = std::make_unique<ThreadedKeyValueSender> (std::make_unique<HttpClient>(), getUpdateEndpoint());
    auto preferences = std::make_unique<GlobalPreferences> (false);
    auto factory = std::make_unique<SlaveProcessConnectorFactory>();
    auto driver = std::make_unique<DurnavelDeviceDriver>();
    return std::make_unique<MasterProcess> (testMode, testDuration, kEngineMessagePort, std::move (driver), listener, std::move (factory),
                                            std::move (preferences), std::move (usageEvents));
}

std::string TandemlinkServerApplication::getUpdateEndpoint() { return readUpdateEndpoint (applicationPreferences.getUserSettings()); }

bool TandemlinkServerApplication::hasDisplay()
{
#if JUCE_LINUX || JUCE_BSD
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
#else
    return true;
#endif
}

// Also runs after a start that failed, so the pointers may be null. The server stops before the
// master process it was given goes away, and the pump outlasts the processes whose driver windows
// it serves. The logger closes last, and only when one was created; a rejected slave command line
// leaves none.
void TandemlinkServerApplication::shutdown()
{
    slaveProcess.reset();
    if (connectionServer != nullptr)
        connectionServer->stop();
    masterProcess.reset();
    messagePump.reset();
    TL_LOG_INFO ("About to shutdown. Goodbye!");
    if (hasLogger)
        Zandorix::ZandorixLogger::shutdown();
}

void TandemlinkServerApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    TL_LOG_INFO ("Another instance started with command line: '{}'", commandLine.toStdString());
}

void TandemlinkServerApplication::resumed()
{
    TL_LOG_INFO ("Resumed from sleep or hibernation");
    if (masterProcess == nullptr)
        return;
    try
    {
        masterProcess->restartStreamingLibrary();
    }
    catch (const MasterProcess::InitDriverException& e)
    {
        TL_LOG_ERROR ("Exception: {}", e.what());
        dialogs->showMessage (EngineDialogs::Icon::warning, kEngineApplicationName, e.what());
        // Unlike a driver failure at the start, which leaves the engine in the tray, this one
        // quits.
        quit();
    }
}

void TandemlinkServerApplication::interfaceStyleChanged (bool dark)
{
    if (trayIcon == nullptr)
        return;
    trayIcon->setUseLightIcon (dark);
    trayIcon->refresh();
}

void TandemlinkServerApplication::onConnectedDevicesChanged (const std::vector<ConnectedDeviceInfo>& rows)
{
    for (const auto& row : rows)
        TL_LOG_INFO ("{}", row.toString());
    auto* tray = trayIcon.get();
    if (tray == nullptr)
        return;
    // The tray is changed on the message thread, later than this call, so the rows are captured by
    // value; a reference to the caller's vector could dangle by then.
    juce::MessageManager::callAsync (
        [this, rows]
        {
            // Checked again because the tray may have gone while the message waited.
            if (trayIcon == nullptr)
                return;
            trayIcon->setDevices (rows);
            trayIcon->refresh();
        });
}
