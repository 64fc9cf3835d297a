// The driver module's entries: class factory table, registration, version, load and unload hooks.
#include "asio_driver/QVAsioDriver.h"

#include "asio_common/AsioRegistry.h"
#include "asio_common/DriverIdentity.h"

#include "com/Registration.h"
#include "zqcore/userruntime.h"

#include <cstdio>
#include <new>

namespace
{
CFactoryTemplate gTemplate {};
bool gTemplateFilled = false;

CUnknown* createAsioDriverInstance (IUnknown* outer, HRESULT* result)
{
    auto* driver = new (std::nothrow) asio_driver::QVAsioDriver (outer, result);
    if (driver == nullptr && result != nullptr)
        *result = E_OUTOFMEMORY;
    return driver;
}

void initLibrary (bool attach)
{
    if (attach)
        ZqCore::init ("usb-audio driver");
    else
        Core::term();
}

void fillTemplate()
{
    if (gTemplateFilled)
        return;
    gTemplate.name = asio_common::getDriverNameW();
    gTemplate.clsid = asio_common::getDriverClsid();
    gTemplate.createInstance = createAsioDriverInstance;
    gTemplate.initRoutine = initLibrary;
    gTemplateFilled = true;
}

void showFailure (const char* format, long code)
{
    char text[128];
    std::snprintf (text, sizeof (text), format, int (code));
    win32::MessageBoxA (nullptr, text, asio_common::getDriverName(), win32::MB_OK);
}

// Process attach and detach. The module's libraries have objects with constructors, and the order
// of constructors across them is unspecified on ELF, so attach runs once at the first entry call,
// after loading has finished; detach runs when the module unloads, before those objects go.
void processAttach()
{
    win32::HMODULE module = nullptr;
    win32::GetModuleHandleExA (win32::GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | win32::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<const char*> (&processAttach), &module);
    asio_common::setIdentityModule (module);
    com::serverProcessAttach (module);
}

bool gAttached = false;

struct Detachment
{
    ~Detachment() { com::serverProcessDetach(); }
};

void ensureAttached()
{
    if (gAttached)
        return;
    gAttached = true;
    processAttach();
    // Made after the libraries' objects, so it goes before them at unload.
    static Detachment detachment;
}
} // namespace

CFactoryTemplate* getFactoryTemplates()
{
    ensureAttached();
    fillTemplate();
    return &gTemplate;
}

int getFactoryTemplateCount()
{
    ensureAttached();
    fillTemplate();
    return 1;
}

extern "C" HRESULT DllRegisterServer()
{
    ensureAttached();
    asio_common::AsioRegistry::ensureKey ("SOFTWARE\\ASIO");
    if (!asio_common::isModelDriver())
        win32::MessageBoxA (nullptr, "Invalid DLL name", "DLLRegisterServer", win32::MB_OK);
    const char* name = asio_common::getDriverName();
    long r = com::registerAsioDriver (*asio_common::getDriverClsid(), asio_common::getDriverFileName(), name, name, "Apartment");
    if (r != 0)
    {
        showFailure ("Register Server failed ! (%d)", r);
        return HRESULT (-1);
    }
    return S_OK;
}

extern "C" HRESULT DllUnregisterServer()
{
    ensureAttached();
    long r = com::unregisterAsioDriver (*asio_common::getDriverClsid(), asio_common::getDriverFileName(), asio_common::getDriverName());
    if (r != 0)
    {
        showFailure ("Unregister Server failed ! (%d)", r);
        return HRESULT (-1);
    }
    return S_OK;
}

extern "C" uint32_t zq_GetAsioDriverVersion() { return asio_common::kDriverVersion; }
