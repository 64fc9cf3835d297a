// An in-process COM server: the aggregation-aware object base, the class factory over a table of
// factory templates, the DLL's class-object and unload entries and its load and unload hooks.
// The server defines getFactoryTemplates and getFactoryTemplateCount.
#pragma once

#include "com/Com.h"

#include <atomic>

// The non-delegating IUnknown of an object that may be aggregated.
struct INonDelegatingUnknown
{
    virtual HRESULT NonDelegatingQueryInterface (REFIID riid, void** object) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;
};

// Objects start with no reference; the last release deletes. An object counts towards the server's
// live objects from construction to destruction.
class CUnknown : public INonDelegatingUnknown
{
public:
    CUnknown (const char* name, IUnknown* outer);
    virtual ~CUnknown();
    CUnknown (const CUnknown&) = delete;
    CUnknown& operator= (const CUnknown&) = delete;

    HRESULT NonDelegatingQueryInterface (REFIID riid, void** object) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    IUnknown* GetOwner() const { return owner; }
    // This object's own IUnknown, which calls the non-delegating operations.
    IUnknown* GetNonDelegatingUnknown() { return &inner; }
    const char* Name() const { return objectName; }

    static long ObjectCount();

protected:
    // Hands out an interface with a reference added.
    static HRESULT GetInterface (IUnknown* unknown, void** object);

private:
    struct Inner : IUnknown
    {
        explicit Inner (CUnknown* o) : object (o) {}
        HRESULT QueryInterface (REFIID riid, void** p) override { return object->NonDelegatingQueryInterface (riid, p); }
        ULONG AddRef() override { return object->NonDelegatingAddRef(); }
        ULONG Release() override { return object->NonDelegatingRelease(); }
        CUnknown* object;
    };

    const char* objectName;
    Inner inner { this };
    IUnknown* owner; // the outer object, or inner
    std::atomic<long> references { 0 };
};

struct CFactoryTemplate
{
    const win32::WCHAR* name;
    const CLSID* clsid;
    CUnknown* (*createInstance) (IUnknown* outer, HRESULT* result);
    void (*initRoutine) (bool attach);
};

// Provided by the server.
CFactoryTemplate* getFactoryTemplates();
int getFactoryTemplateCount();

class CClassFactory : public IClassFactory
{
public:
    explicit CClassFactory (const CFactoryTemplate* entry);
    virtual ~CClassFactory();

    HRESULT QueryInterface (REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance (IUnknown* outer, REFIID riid, void** object) override;
    HRESULT LockServer (int lock) override;

    static long LockCount();

private:
    const CFactoryTemplate* entry;
    std::atomic<long> references { 0 };
};

namespace com
{
// The module handle stored at load.
win32::HMODULE serverModule();
// Load hook: stores the module handle and runs every template's init routine with true.
void serverProcessAttach (win32::HMODULE module);
// Unload hook: every template's init routine with false.
void serverProcessDetach();
} // namespace com

extern "C"
{
    HRESULT DllGetClassObject (REFCLSID rclsid, REFIID riid, void** object);
    HRESULT DllCanUnloadNow();
}
