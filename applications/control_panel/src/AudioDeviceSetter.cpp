#include "control_panel/AudioDeviceSetter.h"

#include "control_panel/CommandLine.h"
#include "control_panel/PanelDialogs.h"
#include "usbdriver/UsbDeviceId.h"
#include "win32/Elevation.h"
#include "win32/LastError.h"
#include "win32/Registry.h"
#include "zandorix/ZandorixLogger.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
// The administrator test may fail by itself; that is logged and taken as "no rights", so that the
// relaunch (which asks for them) decides.
bool hasAdministratorRights()
{
    try
    {
        return win32::isUserAdmin();
    }
    catch (const win32::AdminCheckError& error)
    {
        TL_LOG_ERROR ("Could not test for Administrator rights (error {}).", error.code);
        return false;
    }
    catch (...)
    {
        TL_LOG_ERROR ("Could not test for Administrator rights.");
        return false;
    }
}
} // namespace

std::string AudioDeviceSetter::parametersKeyPath (uint32_t productId)
{
    char buffer[128];
    std::snprintf (buffer, sizeof (buffer), "SYSTEM\\CurrentControlSet\\services\\ZANDORIX_TANDEMLINK_USB\\Parameters_%04X_%04X",
                   unsigned (VENDOR_ZANDORIX), unsigned (productId & 0xffff));
    return buffer;
}

bool AudioDeviceSetter::writeSystemAudioDeviceUID (uint32_t productId, uint64_t uid)
{
    win32::HKEY key = nullptr;
    if (win32::RegCreateKeyExA (win32::HKEY_LOCAL_MACHINE, parametersKeyPath (productId).c_str(), 0, nullptr, 0, win32::KEY_WRITE, nullptr,
                                &key, nullptr) != win32::ERROR_SUCCESS)
        return false;
    uint8_t data[8];
    for (int i = 0; i < 8; ++i)
        data[i] = uint8_t (uid >> (8 * i));
    const auto result = win32::RegSetValueExA (key, "SystemAudioDevice", 0, win32::REG_QWORD, data, sizeof (data));
    win32::RegCloseKey (key);
    return result == win32::ERROR_SUCCESS;
}

uint64_t AudioDeviceSetter::readSystemAudioDeviceUID (uint32_t productId)
{
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyExA (win32::HKEY_LOCAL_MACHINE, parametersKeyPath (productId).c_str(), 0, win32::KEY_READ, &key) !=
        win32::ERROR_SUCCESS)
        return 0;
    uint8_t data[8] = {};
    win32::DWORD type = 0;
    win32::DWORD size = sizeof (data);
    const auto result = win32::RegQueryValueExA (key, "SystemAudioDevice", nullptr, &type, data, &size);
    win32::RegCloseKey (key);
    if (result != win32::ERROR_SUCCESS || type != win32::REG_QWORD || size != 8)
        return 0;
    uint64_t uid = 0;
    for (int i = 0; i < 8; ++i)
        uid |= uint64_t (data[i]) << (8 * i);
    return uid;
}

namespace
{
// What the copy's exit tells, once it ended or the wait gave up.
bool elevatedCopyOutcome (win32::ElevatedProcess child)
{
    win32::DWORD exitCode = 1;
    if (!win32::waitForElevatedExit (child, AudioDeviceSetter::elevatedWaitMilliseconds, exitCode))
    {
        TL_LOG_ERROR ("The elevated control panel did not finish setting the system audio device.");
        return false;
    }
    if (exitCode != 0)
        TL_LOG_ERROR ("The elevated control panel could not set the system audio device.");
    return exitCode == 0;
}

void reportNoRights()
{
    TL_LOG_ERROR ("Tried to set system audio device without Administrator rights.");
    control_panel::showMessageDialog ("Administrator rights not obtained!",
                                      "We could not obtain administrative rights!\n\nPlease ask the computer administrator for help.");
}
} // namespace

bool AudioDeviceSetter::setSystemAudioDeviceUID (uint32_t productId, uint64_t uid)
{
    if (hasAdministratorRights())
        return writeSystemAudioDeviceUID (productId, uid);

    win32::ElevatedProcess child;
    if (win32::runElevated (control_panel::buildElevatedParameters (productId, uid), &child))
        return elevatedCopyOutcome (child);
    reportNoRights();
    return false;
}

void AudioDeviceSetter::setSystemAudioDeviceUIDAsync (uint32_t productId, uint64_t uid, std::function<void (bool)> done)
{
    auto finish = [&done] (bool written)
    {
        if (done)
            done (written);
    };
    if (hasAdministratorRights())
        return finish (writeSystemAudioDeviceUID (productId, uid));

    win32::ElevatedProcess child;
    if (!win32::runElevated (control_panel::buildElevatedParameters (productId, uid), &child))
    {
        reportNoRights();
        return finish (false);
    }
    std::thread (
        [child, done = std::move (done)]() mutable
        {
            const bool written = elevatedCopyOutcome (child);
            juce::MessageManager::callAsync (
                [done = std::move (done), written]
                {
                    if (done)
                        done (written);
                });
        })
        .detach();
}
