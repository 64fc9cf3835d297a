// Settings below one key of HKEY_LOCAL_MACHINE: numbers as 4-byte REG_DWORD, texts as REG_BINARY with
// their terminating zero. Reads refuse another type or size and leave the fallback.
#pragma once

#include "zqcore/qvstring.h"

#include <cstdint>

namespace asio_common
{

class AsioRegistry
{
public:
    static constexpr uint32_t kMaxTextBytes = 2048;

    explicit AsioRegistry (const char* path);
    virtual ~AsioRegistry();
    AsioRegistry (const AsioRegistry&) = delete;
    AsioRegistry& operator= (const AsioRegistry&) = delete;

    const char* path() const { return mPath.getBuffer() ? mPath.getBuffer() : ""; }

    // This path, "\" and name; the caller deletes it; null when it cannot be allocated.
    AsioRegistry* child (const char* name) const;
    // Opens or creates the key below HKEY_LOCAL_MACHINE; false when neither works.
    static bool ensureKey (const char* keyPath);
    // Whether a subkey whose name starts with the prefix (letter case aside) exists below this key.
    bool hasChildStartingWith (const char* prefix) const;

    bool readDword (const char* name, int32_t* out, int32_t fallback) const;
    bool readString (const char* name, QVString& out, const char* fallback) const;
    bool writeDword (const char* name, int32_t value) const;
    bool writeString (const char* name, const QVString& text) const;

    // "SOFTWARE\ASIO\<driver name>\Settings".
    static const char* getSettingsKeyPath();

private:
    QVString mPath;
};

// Driver service parameters shared with the kernel driver and the control panel.
constexpr const char* kServiceParametersKey = "System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters";

} // namespace asio_common
