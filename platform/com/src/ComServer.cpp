/*
 * Gives an in-process server its object base, its class factory and its two DLL entry points.
 * DllGetClassObject finds the template for a class id and wraps it in a factory, whose
 * CreateInstance calls the template's create function and asks the new object for the interface.
 * Objects and factory references share one live count, and LockServer keeps a second;
 * DllCanUnloadNow answers S_OK only when both are zero.
 */
#include "com/ComServer.h"

#include <new>

namespace
{
std::atomic<long> liveObjects { 0 };
std::atomic<long> serverLocks { 0 };
win32::HMODULE moduleHandle = nullptr;
} // namespace

// The outer object is stored without a reference. It holds this object's inner IUnknown, so a
// reference back would make a cycle that neither side could end.
CUnknown::CUnknown (const char* name, IUnknown* outer) : objectName (name), owner (outer != nullptr ? outer : &inner) { ++liveObjects; }

CUnknown::~CUnknown() { --liveObjects; }

long CUnknown::ObjectCount() { return liveObjects.load(); }

// The reference is added through the pointer handed out, so it lands on whichever count that
// interface's own AddRef uses.
HRESULT CUnknown::GetInterface (IUnknown* unknown, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = unknown;
    unknown->AddRef();
    return S_OK;
}

// Knows only IID_IUnknown and answers with inner, never the owner.
HRESULT CUnknown::NonDelegatingQueryInterface (REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown)
        return GetInterface (&inner, object);
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() { return static_cast<ULONG> (++references); }

ULONG CUnknown::NonDelegatingRelease()
{
    long left = --references;
    if (left == 0)
    {
        // Keep the count from reaching zero again should the destructor add and drop a reference.
        references = 1;
        delete this;
        return 0;
    }
    return static_cast<ULONG> (left < 0 ? 0 : left);
}

CClassFactory::CClassFactory (const CFactoryTemplate* e) : entry (e) {}
CClassFactory::~CClassFactory() = default;

long CClassFactory::LockCount() { return serverLocks.load(); }

HRESULT CClassFactory::QueryInterface (REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory)
    {
        *object = static_cast<IClassFactory*> (this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef()
{
    ++liveObjects; // a held factory keeps the server loaded
    return static_cast<ULONG> (++references);
}

ULONG CClassFactory::Release()
{
    --liveObjects;
    long left = --references;
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return static_cast<ULONG> (left);
}

HRESULT CClassFactory::CreateInstance (IUnknown* outer, REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // An aggregated object hands out only its non-delegating IUnknown.
    if (outer != nullptr && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    CUnknown* created = entry->createInstance (outer, &hr);
    if (created == nullptr)
        return FAILED (hr) ? hr : E_OUTOFMEMORY;
    // The count goes 0 to 1 here, 2 when the query succeeds and back to 1 for the caller. When the
    // query fails it goes 0, 1, 0 and the release deletes the object.
    created->NonDelegatingAddRef(); // held while asking, so a failed ask deletes it below
    hr = created->NonDelegatingQueryInterface (riid, object);
    created->NonDelegatingRelease();
    return hr;
}

HRESULT CClassFactory::LockServer (int lock)
{
    if (lock)
        ++serverLocks;
    else if (serverLocks > 0)
        --serverLocks;
    return S_OK;
}

namespace com
{
win32::HMODULE serverModule() { return moduleHandle; }

void serverProcessAttach (win32::HMODULE module)
{
    // Stored before the init routines run, so they can already call serverModule().
    moduleHandle = module;
    CFactoryTemplate* templates = getFactoryTemplates();
    for (int i = 0; i < getFactoryTemplateCount(); ++i)
        if (templates[i].initRoutine != nullptr)
            templates[i].initRoutine (true);
}

void serverProcessDetach()
{
    CFactoryTemplate* templates = getFactoryTemplates();
    for (int i = 0; i < getFactoryTemplateCount(); ++i)
        if (templates[i].initRoutine != nullptr)
            templates[i].initRoutine (false);
}
} // namespace com

extern "C" HRESULT DllGetClassObject (REFCLSID rclsid, REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (riid != IID_IClassFactory && riid != IID_IUnknown)
        return E_NOINTERFACE;
    CFactoryTemplate* templates = getFactoryTemplates();
    for (int i = 0; i < getFactoryTemplateCount(); ++i)
    {
        if (templates[i].clsid == nullptr || *templates[i].clsid != rclsid)
            continue;
        auto* factory = new (std::nothrow) CClassFactory (&templates[i]);
        if (factory == nullptr)
            return E_OUTOFMEMORY;
        // A new factory has no reference, and this query adds the first. The riid was checked
        // above against the same two ids, so the query cannot fail and leave the factory without
        // an owner.
        return factory->QueryInterface (riid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT DllCanUnloadNow() { return (liveObjects == 0 && serverLocks == 0) ? S_OK : S_FALSE; }
