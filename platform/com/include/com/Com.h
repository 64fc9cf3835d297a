// The COM subset an in-process server and its hosts use: GUIDs, HRESULTs, IUnknown and IClassFactory
// in their slot order, and the braced text form of a GUID.
#pragma once

#include "win32/Device.h"
#include "win32/Module.h"

#include <cstdint>
#include <string>

namespace win32
{
inline bool operator!= (const GUID& a, const GUID& b) { return !(a == b); }
} // namespace win32

using GUID = win32::GUID;
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;
using HRESULT = int32_t;
using ULONG = uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT> (0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT> (0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT> (0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT> (0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT> (0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT> (0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT> (0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT> (0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT> (0x800401F0u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT> (0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT> (0x800401F9u);

inline bool SUCCEEDED (HRESULT hr) { return hr >= 0; }
inline bool FAILED (HRESULT hr) { return hr < 0; }

constexpr uint32_t CLSCTX_INPROC_SERVER = 1;

inline constexpr IID IID_IUnknown { 0x00000000, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
inline constexpr IID IID_IClassFactory { 0x00000001, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

inline bool IsEqualGUID (const GUID& a, const GUID& b) { return a == b; }

struct IUnknown
{
    virtual HRESULT QueryInterface (REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IClassFactory : public IUnknown
{
    virtual HRESULT CreateInstance (IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer (int lock) = 0;
};

namespace com
{
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
std::string guidToString (const GUID& guid);
// Parses the braced form (either case); false for anything else.
bool guidFromString (const std::string& text, GUID& guid);
} // namespace com
