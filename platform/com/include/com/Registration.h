// Registration of an in-process ASIO driver: the class key HKEY_CLASSES_ROOT\CLSID\{clsid} with its
// InprocServer32 path and threading model, and the driver's key HKEY_LOCAL_MACHINE\SOFTWARE\ASIO\<name>.
#pragma once

#include "com/Com.h"

namespace com
{
constexpr long kRegModuleNotFound = -101;   // no loaded module of that file name
constexpr long kRegNoModuleFileName = -102; // its full path could not be read
constexpr long kRegClsidText = -103;        // the CLSID could not be turned into text
constexpr long kRegTextConversion = -104;   // the text could not be narrowed to 8-bit characters

// 0 on success; one of the codes above, or the registry's error code when a key cannot be written.
// The path is stored as the loader gives it; an existing class entry whose path differs only in
// case counts as the same and is left in place.
long registerAsioDriver (const CLSID& clsid, const char* dllName, const char* registryName, const char* description,
                         const char* threadingModel);
long unregisterAsioDriver (const CLSID& clsid, const char* dllName, const char* registryName);
} // namespace com
