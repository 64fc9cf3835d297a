/*
 * Opens one instrument through a factory, starts its client and then asks for real-time
 * scheduling. The constructor lets no exception of these steps out: it logs the failure and calls
 * requestQuit, so a built object does not prove that the instrument is served. The destructor
 * undoes the steps, client first.
 */
#include "app/SlaveProcess.h"

#include "zandorix/ZandorixLogger.h"

#include "win32/Avrt.h"

#include <boost/interprocess/exceptions.hpp>

#include <stdexcept>

SlaveProcess::SlaveProcess (const CommandLineArguments& a, std::function<void()> requestQuit, SlaveDeviceClientFactory factory)
{
    try
    {
        TL_LOG_INFO ("Opening device UID={:x} with bufferSize={}. Using base server port {}", a.uid, a.bufferSize, a.baseServerPort);
        deviceClient = factory (a);
        // A null client joins the failure path below through the std::exception handler.
        if (deviceClient == nullptr)
            throw std::runtime_error ("no device client");
        deviceClient->start();
        raisePriority();
        return;
    }
    catch (const boost::interprocess::interprocess_exception& e)
    {
        TL_LOG_ERROR ("IPC error: {}", e.what());
    }
    catch (const std::exception& e)
    {
        TL_LOG_ERROR ("No device opened. Quitting!: {}", e.what());
    }
    catch (...)
    {
        TL_LOG_ERROR ("No device opened. Quitting!");
    }
    // Reached only after a failure, since success returns inside the try block; an empty function
    // is skipped.
    if (requestQuit)
        requestQuit();
}

SlaveProcess::~SlaveProcess()
{
    deviceClient.reset();
    if (priorityTask != nullptr)
        win32::AvRevertMmThreadCharacteristics (priorityTask);
    TL_LOG_INFO ("About to shutdown. Goodbye!");
}

void SlaveProcess::raisePriority()
{
    win32::DWORD index = 0;
    priorityTask = win32::AvSetMmThreadCharacteristicsW (L"Pro Audio", &index);
    win32::mmcss::Granted granted;
    // Without the priority the slave keeps running; the outcome is only logged.
    if (priorityTask == nullptr || !win32::mmcss::queryGranted (priorityTask, granted))
    {
        TL_LOG_INFO ("Real-time priority was not granted");
        return;
    }
    switch (granted.scheduling)
    {
        case win32::mmcss::Scheduling::RealTime:
            TL_LOG_INFO ("Real-time priority granted (SCHED_FIFO {})", granted.realTimePriority);
            break;
        case win32::mmcss::Scheduling::Nice: TL_LOG_INFO ("Real-time priority not granted; running at nice {}", granted.niceValue); break;
        case win32::mmcss::Scheduling::None: TL_LOG_INFO ("Real-time priority was not granted"); break;
    }
}
