/*
 * Creates COM objects for a host program out of servers named in the registry. CoCreateInstance
 * turns a class id into a path, loads that file unless its path is already in the table, and gets
 * the object through the server's class factory. The server table and the class-to-path table grow
 * together there and shrink together in freeUnusedLibraries, with one mutex over both and over the
 * initialisation count. CoInitialize must come first.
 */
#include "com/ComHost.h"

#include "win32/Registry.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using GetClassObjectFn = HRESULT (*) (REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();

struct Server
{
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadFn canUnload = nullptr;
};

std::mutex mutex;
int initCount = 0;
std::map<std::string, Server> servers;        // by path as registered
std::map<std::string, std::string> classPath; // CLSID text -> path

// Asks for the size first and reads on the second call. The size includes the terminator, so a
// size of 1 is an empty path and is refused along with anything of 8192 bytes or more.
bool readServerPath (REFCLSID clsid, std::string& path)
{
    using namespace win32;
    std::string key = "CLSID\\" + com::guidToString (clsid) + "\\InprocServer32";
    HKEY h = nullptr;
    if (RegOpenKeyA (HKEY_CLASSES_ROOT, key.c_str(), &h) != 0)
        return false;
    DWORD type = 0, size = 0;
    bool ok = false;
    if (RegQueryValueExA (h, nullptr, nullptr, &type, nullptr, &size) == 0 && type == REG_SZ && size > 1 && size < 8192)
    {
        // One spare zero byte ends the text even if the stored value has no terminator.
        std::vector<char> data (size + 1, 0);
        if (RegQueryValueExA (h, nullptr, nullptr, &type, reinterpret_cast<BYTE*> (data.data()), &size) == 0)
        {
            path.assign (data.data());
            ok = !path.empty();
        }
    }
    RegCloseKey (h);
    return ok;
}
} // namespace

HRESULT CoInitialize (void*)
{
    std::lock_guard<std::mutex> lock (mutex);
    // The count is for the whole process, not per thread. The first call gets S_OK and later ones
    // S_FALSE, which SUCCEEDED also accepts.
    return initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    std::lock_guard<std::mutex> lock (mutex);
    if (initCount > 0)
        --initCount;
}

HRESULT CoCreateInstance (REFCLSID rclsid, IUnknown* outer, uint32_t context, REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    Server server;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (initCount == 0)
            return CO_E_NOTINITIALIZED;
        std::string path;
        if (!readServerPath (rclsid, path))
            return REGDB_E_CLASSNOTREG;
        auto it = servers.find (path);
        if (it == servers.end())
        {
            // RTLD_LOCAL keeps each server's symbols to itself; the loader maps one file once.
            void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
                return CO_E_DLLNOTFOUND;
            Server s;
            s.handle = handle;
            // DllGetClassObject is required, but DllCanUnloadNow is optional: a server without it
            // stays loaded, as freeUnusedLibraries skips it.
            s.getClassObject = reinterpret_cast<GetClassObjectFn> (dlsym (handle, "DllGetClassObject"));
            s.canUnload = reinterpret_cast<CanUnloadFn> (dlsym (handle, "DllCanUnloadNow"));
            if (s.getClassObject == nullptr)
            {
                dlclose (handle);
                return CO_E_ERRORINDLL;
            }
            it = servers.emplace (path, s).first;
        }
        classPath[com::guidToString (rclsid)] = path;
        server = it->second;
    }
    // The mutex is free from here on. It is not recursive, so a server that creates another object
    // through CoCreateInstance while building this one would otherwise deadlock.
    IClassFactory* factory = nullptr;
    HRESULT hr = server.getClassObject (rclsid, IID_IClassFactory, reinterpret_cast<void**> (&factory));
    if (FAILED (hr) || factory == nullptr)
        return FAILED (hr) ? hr : E_FAIL;
    hr = factory->CreateInstance (outer, riid, object);
    factory->Release();
    return hr;
}

namespace com
{
int freeUnusedLibraries()
{
    std::lock_guard<std::mutex> lock (mutex);
    int unloaded = 0;
    for (auto it = servers.begin(); it != servers.end();)
    {
        if (it->second.canUnload != nullptr && it->second.canUnload() == S_OK)
        {
            dlclose (it->second.handle);
            // Several class ids can share one path, so every entry naming it goes. This comes
            // before the server entry is erased, because it->first is the path compared.
            for (auto c = classPath.begin(); c != classPath.end();)
                c = (c->second == it->first) ? classPath.erase (c) : std::next (c);
            it = servers.erase (it);
            ++unloaded;
        }
        else
            ++it;
    }
    return unloaded;
}

void* loadedServerFor (REFCLSID rclsid)
{
    std::lock_guard<std::mutex> lock (mutex);
    auto c = classPath.find (guidToString (rclsid));
    if (c == classPath.end())
        return nullptr;
    auto s = servers.find (c->second);
    return s == servers.end() ? nullptr : s->second.handle;
}
} // namespace com
