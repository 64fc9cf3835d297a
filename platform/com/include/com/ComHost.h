// The host side: object creation by class id through InprocServer32 and the dynamic loader.
#pragma once

#include "com/Com.h"

HRESULT CoInitialize (void* reserved);
void CoUninitialize();
// Reads HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, loads that file (once per process), asks its
// DllGetClassObject for the class factory and creates the object.
HRESULT CoCreateInstance (REFCLSID rclsid, IUnknown* outer, uint32_t context, REFIID riid, void** object);

namespace com
{
// Asks each loaded server's DllCanUnloadNow and unloads those that answer S_OK; returns how many.
int freeUnusedLibraries();
// The loaded server for a class id, null when none (tests).
void* loadedServerFor (REFCLSID rclsid);
} // namespace com
