#include "asio_client/QVDeviceManager.h"

#include "asio_client/DeviceIo.h"

#include "asio_common/AsioRegistry.h"
#include "asio_common/DriverIdentity.h"
#include "win32/Module.h"
#include "win32/Registry.h"
#include "win32/Sync.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace asio_client
{

namespace
{
#if TL_ASIO_CLIENT_ENGINE
constexpr bool kEngineBuild = true;
constexpr const char* kClassPrefix = "QVDeviceManagerWndClassZandorix";
constexpr const char* kWindowName = "QVDeviceManagerWndZandorix";
#else
constexpr bool kEngineBuild = false;
constexpr const char* kClassPrefix = "ASIO_DeviceManagerWndClass";
constexpr const char* kWindowName = "QVDeviceManagerWnd";
#endif
constexpr const char* kServicePath = "System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB";

bool readServiceDword (win32::HKEY key, const char* name, uint32_t& out)
{
    win32::DWORD type = 0, size = 4;
    uint32_t value = 0;
    if (win32::RegQueryValueExA (key, name, nullptr, &type, reinterpret_cast<win32::BYTE*> (&value), &size) != 0 ||
        type != win32::REG_DWORD || size != 4)
        return false;
    out = value;
    return true;
}

bool writeServiceDword (win32::HKEY key, const char* name, uint32_t value)
{
    return win32::RegSetValueExA (key, name, 0, win32::REG_DWORD, reinterpret_cast<const win32::BYTE*> (&value), 4) == 0;
}

win32::HKEY openOrCreateServiceKey()
{
    char path[256];
    QVDeviceManager::getServiceParametersKeyPath (path);
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyA (win32::HKEY_LOCAL_MACHINE, path, &key) == 0)
        return key;
    if (win32::RegCreateKeyA (win32::HKEY_LOCAL_MACHINE, path, &key) == 0)
        return key;
    return nullptr;
}
} // namespace

QVDeviceManager::QVDeviceManager (StreamingOwner* owner, bool engine) : driver (owner), engineMode (engine)
{
    const asio_common::ModelProfile* profile = asio_common::getModelProfile (nullptr);
    if (profile)
    {
        vendorFilter = profile->deviceId.idVendor;
        productFilter = profile->deviceId.idProduct;
    }
    if (engineMode)
    {
        instance = win32::GetModuleHandleA (nullptr);
        if (kEngineBuild)
            asio_common::setIdentityModule (instance, true);
    }
    else
    {
        instance = win32::GetModuleHandleA (asio_common::getDriverFileName());
        if (!instance)
            instance = win32::GetModuleHandleA (nullptr);
    }
    // The object's address names its window class and mutex, in the 16 upper-case digits Windows
    // prints for a pointer ("%p" here already writes its own "0x").
    char self[32];
    std::snprintf (self, sizeof self, "0x%016" PRIXPTR, reinterpret_cast<uintptr_t> (this));
    std::snprintf (windowClassName, sizeof windowClassName, "%s_%s", kClassPrefix, self);
    char mutexName[64];
    std::snprintf (mutexName, sizeof mutexName, "QVDeviceManagerMutex_%s", self);
    mutex.create (mutexName, false, false);

    win32::WNDCLASSA wc {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = windowClassName;
    windowClass = win32::RegisterClassA (&wc);
    const win32::DWORD error = windowClass ? 0 : win32::GetLastError();
    if (error != 0 && error != win32::ERROR_CLASS_ALREADY_EXISTS)
        return;
    window = win32::CreateWindowExA (0, windowClassName, kWindowName, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window)
        win32::SetWindowLongPtrA (window, win32::GWLP_USERDATA, win32::LONG_PTR (reinterpret_cast<intptr_t> (this)));
}

QVDeviceManager::~QVDeviceManager()
{
    currentDevice = nullptr;
    for (int i = 0; i < devices.count(); ++i)
        if (auto* d = static_cast<QVWinDevice*> (devices.get (i)))
            d->release (true);
    devices.removeAll();
    if (window)
    {
        win32::SetWindowLongPtrA (window, win32::GWLP_USERDATA, 0);
        win32::DestroyWindow (window);
        window = nullptr;
    }
    if (windowClass)
        win32::UnregisterClassA (windowClassName, instance);
    mutex.close();
}

QVWinDevice* QVDeviceManager::getDeviceAt (int index) const
{
    if (index < 0 || index >= devices.count())
        return nullptr;
    return static_cast<QVWinDevice*> (devices.get (index));
}

QVWinDevice* QVDeviceManager::findDevice (uint32_t inst) const
{
    for (int i = 0; i < devices.count(); ++i)
        if (auto* d = getDeviceAt (i); d && d->getInstance() == inst)
            return d;
    return nullptr;
}

bool QVDeviceManager::hasDevice (QVWinDevice* device) const { return device && devices.indexOf (device) >= 0; }

void QVDeviceManager::scanDevices()
{
    enumerateDevices (0, false, false);
    if (!currentDevice)
        enumerateDevices (0, false, true);
}

void QVDeviceManager::enumerateDevices (uint32_t onlyInstance, bool removeMissing, bool secondPass)
{
    QVCollection seen;
    std::vector<InterfaceEntry> interfaces;
    DeviceIo::current().enumerate (DeviceInterfaceGuid, interfaces);
    for (const InterfaceEntry& entry : interfaces)
    {
        if (onlyInstance != 0 && onlyInstance != entry.devInst)
            continue;
        if (QVWinDevice* listed = findDevice (entry.devInst))
            seen.add (listed);
        else
        {
            auto* device = new QVWinDevice (window, QVString (entry.path.c_str()), entry.devInst, secondPass);
            if (device)
            {
                if (!device->initialize())
                    delete device;
                else if (vendorFilter != 0 && !device->isDevice (vendorFilter, productFilter))
                    delete device;
                else
                {
                    seen.add (device);
                    devices.add (device);
                    if (driver)
                        driver->onDeviceAdded();
                    if (client)
                        client->deviceArrived (device);
                }
            }
        }
        if (onlyInstance != 0)
            break;
    }
    if (removeMissing)
    {
        for (bool removed = true; removed;)
        {
            removed = false;
            for (int i = 0; i < devices.count(); ++i)
            {
                QVWinDevice* d = getDeviceAt (i);
                if (d && !seen.contains (d))
                {
                    removeDevice (d);
                    removed = true;
                    break;
                }
            }
        }
    }
    if (!engineMode && !client)
        restoreCurrentDevice();
}

void QVDeviceManager::removeDevice (QVWinDevice* device)
{
    mutex.lock (-1);
    if (!hasDevice (device))
    {
        mutex.unlock();
        return;
    }
    device->release (true);
    if (device == currentDevice)
        currentDevice = nullptr;
    device->retain();
    devices.remove (device);
    if (client)
        client->deviceRemoved (device);
    if (driver)
        driver->onDeviceRemoved();
    device->QVObject::release();
    if (!client)
        restoreCurrentDevice();
    mutex.unlock();
}

bool QVDeviceManager::selectDevice (QVWinDevice* device, int resetRequest)
{
    if (!device || !hasDevice (device) || !device->open())
        return false;
    bool restart = false;
    if (device != currentDevice && streaming)
    {
        stopStreaming();
        restart = true;
    }
    currentDevice = device;
    storeCurrentDevice();
    if (restart)
        startStreaming (false);
    if (driver)
        driver->onCurrentDeviceChanged (resetRequest);
    return true;
}

void QVDeviceManager::setCurrentDevice (QVWinDevice* device)
{
    if (device == currentDevice || (device && !device->open()))
        return;
    currentDevice = device;
    storeCurrentDevice();
    if (driver)
        driver->onCurrentDeviceChanged (0);
    if (streaming && currentDevice)
        startStreaming (false);
    if (driver)
        driver->onDeviceSwitched();
}

void QVDeviceManager::switchCurrentDevice (QVWinDevice* device, bool restartHost)
{
    if (device == currentDevice || (device && !device->open()))
        return;
    currentDevice = device;
    storeCurrentDevice();
    if (driver)
        driver->onCurrentDeviceChanged (0);
    if (restartHost && driver)
        driver->start();
}

void QVDeviceManager::restoreCurrentDevice()
{
    if (currentDevice)
        return;
    QVWinDevice* candidate = getDeviceAt (0);
    asio_common::AsioRegistry* settings = driver ? driver->settingsRegistry() : nullptr;
    int32_t vid = 0, pid = 0, devInst = 0;
    QVString name;
    if (!engineMode && settings && settings->readDword ("CURRENT_DEV_VID", &vid, 0) && settings->readDword ("CURRENT_DEV_PID", &pid, 0) &&
        settings->readString ("CURRENT_DEV_NAME", name, "") && settings->readDword ("CURRENT_DEV_DEVINST", &devInst, 0))
    {
        auto same = [&] (QVWinDevice* d) {
            return d->isDevice (uint16_t (vid), uint16_t (pid)) &&
                   d->getProductName().compareText (name.getBuffer() ? name.getBuffer() : "") == 0;
        };
        QVWinDevice* byInstance = findDevice (uint32_t (devInst));
        if (byInstance && same (byInstance))
            candidate = byInstance;
        else
            for (int i = 0; i < devices.count(); ++i)
                if (QVWinDevice* d = getDeviceAt (i); d && same (d))
                {
                    candidate = d;
                    break;
                }
    }
    setCurrentDevice (candidate);
}

void QVDeviceManager::storeCurrentDevice()
{
    asio_common::AsioRegistry* settings = driver ? driver->settingsRegistry() : nullptr;
    if (engineMode || !currentDevice || !settings)
        return;
    asio_common::AsioRegistry::ensureKey (settings->path());
    const UsbDeviceId id = currentDevice->getUsbId();
    settings->writeDword ("CURRENT_DEV_VID", id.idVendor);
    settings->writeDword ("CURRENT_DEV_PID", id.idProduct);
    settings->writeString ("CURRENT_DEV_NAME", currentDevice->getProductName());
    settings->writeDword ("CURRENT_DEV_DEVINST", int32_t (currentDevice->getInstance()));
}

void QVDeviceManager::startStreaming (bool discardNotices)
{
    streaming = true;
    if (!currentDevice)
        return;
    if (driver)
        currentDevice->setStreamFormat (driver->getStreamFormat());
    currentDevice->start (driver, discardNotices);
}

void QVDeviceManager::stopStreaming()
{
    streaming = false;
    if (currentDevice)
        currentDevice->stopStreaming();
}

void QVDeviceManager::onDeviceReset (QVWinDevice* device)
{
    const bool wasStreaming = streaming;
    device->stopStreaming();
    win32::Sleep (50);
    if (device != currentDevice)
        return;
    const UsbDeviceId id = device->getUsbId();
    if (id.isKvb20Device() || id.is (kResetPathVendor, kResetPathProduct))
    {
        setCurrentDevice (nullptr);
        switchCurrentDevice (device, wasStreaming);
        return;
    }
    if (engineMode)
    {
        if (client)
            client->deviceReset (device);
        return;
    }
    setCurrentDevice (nullptr);
    setCurrentDevice (device);
}

bool QVDeviceManager::onQueryRemove (uint32_t inst)
{
    QVWinDevice* d = findDevice (inst);
    return !(d && d->isOpen());
}

win32::LRESULT QVDeviceManager::windowProc (win32::HWND w, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    auto* self = reinterpret_cast<QVDeviceManager*> (win32::GetWindowLongPtrA (w, win32::GWLP_USERDATA));
    auto* device = reinterpret_cast<QVWinDevice*> (lParam);
    const auto valueAt16 = [lParam]() -> uint32_t
    {
        uint32_t n = 0;
        if (lParam)
            std::memcpy (&n, reinterpret_cast<const uint8_t*> (lParam) + 16, 4);
        return n;
    };
    if (message == WM_DEVICECHANGE && self)
    {
        switch (wParam)
        {
            case DBT_DEVNODES_CHANGED: self->enumerateDevices (0, true, false); break;
            case DBT_DEVICEARRIVAL:
                if (lParam)
                    self->enumerateDevices (valueAt16(), false, false);
                break;
            case DBT_DEVICEQUERYREMOVE:
                if (lParam && !self->onQueryRemove (valueAt16()))
                    return BROADCAST_QUERY_DENY;
                break;
            case DBT_DEVICEREMOVECOMPLETE:
                if (lParam)
                    if (QVWinDevice* d = self->findDevice (valueAt16()))
                        self->removeDevice (d);
                break;
            default: break;
        }
    }
    else if (message >= win32::WM_USER + 1 && message <= win32::WM_USER + 5 && device)
    {
        if (self)
        {
            switch (message - win32::WM_USER)
            {
                case 1: self->onDeviceReset (device); break;
                case 2:
                    if (self->driver)
                        self->driver->onSampleRateChanged (device, int (wParam));
                    break;
                case 3:
                    if (device == self->currentDevice && self->driver)
                        self->driver->onDeviceSettingsNotice();
                    break;
                case 4:
                    if (device == self->currentDevice && self->driver)
                        self->driver->onBufferSizeSettingsChanged();
                    break;
                case 5:
                    if (self->client)
                        self->client->deviceNotification (device, int (wParam));
                    break;
            }
        }
        device->QVObject::release(); // the poster's reference
    }
    else if (message == win32::WM_USER + 0x100 && self && self->driver)
        self->driver->requestReset (true);
    return win32::DefWindowProcA (w, message, wParam, lParam);
}

void QVDeviceManager::getServiceParametersKeyPath (char out[256]) { std::snprintf (out, 256, "%s\\Parameters\\", kServicePath); }

bool QVDeviceManager::readPerformanceMode (QVDeviceManager* manager, PerformanceMode& out)
{
    out.setDefault();
    if (manager && manager->currentDevice)
        return manager->currentDevice->getPerformanceMode (out);
    char path[256];
    getServiceParametersKeyPath (path);
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyA (win32::HKEY_LOCAL_MACHINE, path, &key) != 0)
        return false;
    uint32_t length = 0, count = 0;
    const bool ok = readServiceDword (key, "PerformanceMode_USB_LEN", length) && readServiceDword (key, "PerformanceMode_USB_NUM", count);
    win32::RegCloseKey (key);
    if (!ok)
        return false;
    out.setLength (length);
    out.setCount (count);
    out.clamp();
    return true;
}

bool QVDeviceManager::writePerformanceMode (QVDeviceManager* manager, const PerformanceMode& mode)
{
    if (manager && manager->currentDevice)
        return manager->currentDevice->setPerformanceMode (mode);
    win32::HKEY key = openOrCreateServiceKey();
    if (!key)
        return false;
    const bool a = writeServiceDword (key, "PerformanceMode_USB_LEN", mode.length());
    const bool b = writeServiceDword (key, "PerformanceMode_USB_NUM", mode.count());
    win32::RegCloseKey (key);
    return a && b;
}

bool QVDeviceManager::readDefaultBufferSize (QVDeviceManager* manager, DefaultBufferSize& out)
{
    if (manager && manager->currentDevice)
        return manager->currentDevice->getBufferSizeSettings (out);
    char path[256];
    getServiceParametersKeyPath (path);
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyA (win32::HKEY_LOCAL_MACHINE, path, &key) != 0)
        return false;
    out.set (DefaultBufferSize::kDefault, false);
    uint32_t size = 0, force = 0;
    const bool ok = readServiceDword (key, "DefBufferSize", size) && readServiceDword (key, "DefBufferSize_Force", force);
    win32::RegCloseKey (key);
    if (!ok)
        return false;
    out.set (size, force != 0);
    out.mForce = force;
    out.clamp();
    return true;
}

bool QVDeviceManager::writeDefaultBufferSize (QVDeviceManager* manager, const DefaultBufferSize& value)
{
    if (manager && manager->currentDevice)
    {
        DefaultBufferSize v = value;
        return manager->currentDevice->setBufferSizeSettings (v);
    }
    win32::HKEY key = openOrCreateServiceKey();
    if (!key)
        return false;
    const bool a = writeServiceDword (key, "DefBufferSize", value.size());
    const bool b = writeServiceDword (key, "DefBufferSize_Force", value.mForce);
    win32::RegCloseKey (key);
    return a && b;
}

} // namespace asio_client
