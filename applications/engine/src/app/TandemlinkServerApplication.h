/*
 * Declares the application object that the framework drives through initialise(), resumed() and
 * shutdown(). It is also the listener of the style detector and of the master process, so it sits
 * between these sources and the tray. Which of the pointers are set depends on the role and on how
 * far the start got, so null is a normal state for them.
 */
#pragma once
// The engine program in either role: master (tray, master process, message server) or, when the
// command line names an instrument, slave (one SlaveProcess).
#include "app/CommandLine.h"
#include "app/EngineDialogs.h"
#include "app/EngineTrayIfc.h"
#include "app/OsInterfaceStyleDetector.h"
#include "app/SlaveProcess.h"
#include "master/MasterProcess.h"
#include "master/MasterSlaveConnectionServer.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "zandorix/ApplicationPreferences.h"
#include "zandorix/CrashHandler.h"
#include "zandorix/Win32MessagePump.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TandemlinkServerApplication : public juce::JUCEApplication, public OsInterfaceStyleDetector::Listener, public MasterProcess::Listener
{
public:
    static constexpr const char* masterLogFileName = "tandemlink_engine_master_process.log";
    static constexpr const char* alreadyRunningText = "Tandemlink Engine is already running.";
    static constexpr const char* badSlaveArgumentsText = "Exception: could not start as slave process (maybe bad command line args)!";

    TandemlinkServerApplication();
    ~TandemlinkServerApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // Master and slaves are the same program running side by side; a second master is caught by
    // its log file or socket instead.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void resumed() override;

    void interfaceStyleChanged (bool dark) override;
    void onConnectedDevicesChanged (const std::vector<ConnectedDeviceInfo>& rows) override;

    std::unique_ptr<MasterProcess> createMasterProcess (bool testMode, const std::optional<int64_t>& testDuration,
                                                        MasterProcess::Listener& listener);

    /** "slave_process_<model code>_uid_<hex uid>.log" */
    static std::string makeSlaveLogFileName (const CommandLineArguments& arguments);

    /** The update endpoint's products.json address from the engine's settings; empty by default. */
    std::string getUpdateEndpoint();
    /** False on Linux without an X display: the master then runs without tray and window. */
    static bool hasDisplay();

private:
    void startSlave (const CommandLineArguments& arguments);
    void startMaster (const CommandLineArguments& arguments);

    // Created first in initialise() and freed in shutdown() after the slave and master processes.
    std::unique_ptr<Zandorix::Win32MessagePump> messagePump;
    std::unique_ptr<MasterProcess> masterProcess;
    // Built on *masterProcess, so it must be stopped or gone before that is freed.
    std::unique_ptr<MasterSlaveConnectionServer> connectionServer;
    std::unique_ptr<SlaveProcess> slaveProcess;
    LookAndFeelZandorix lookAndFeel;
    // Tells the destructor to clear the framework's default, which points at the member above and
    // must not outlive it.
    bool lookAndFeelInstalled = false;
    ApplicationPreferences applicationPreferences;
    std::unique_ptr<GlobalPreferences> globalPreferences;
    // Null in a slave and in a master without a display.
    std::unique_ptr<EngineTrayIfc> trayIcon;
    OsInterfaceStyleDetector osInterfaceStyleDetector { *this };
    std::unique_ptr<EngineDialogs> dialogs;
    Zandorix::ZandorixLogger logSettings;
    // Set once createLogger() has returned; shutdown() closes the logger only then.
    bool hasLogger = false;
    CrashHandler crashHandler;
};
