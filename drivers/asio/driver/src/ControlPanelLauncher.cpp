#include "asio_driver/ControlPanelLauncher.h"

#include "win32/CreateProcess.h"
#include "win32/LastError.h"
#include "win32/RemoteWindows.h"
#include "win32/Sync.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace asio_driver
{

namespace
{
constexpr const char* kSingleInstanceName = "Zandorix Tandemlink";
constexpr const char* kFileName = "TandemlinkControlPanel";
constexpr char kSeparator = '/';
constexpr uint32_t kPlaceholderLength = 16;

// Three separate writable copies of the placeholder that an installer may overwrite in the file:
// writable data is never merged, and reading through volatile keeps the comparison at run time.
__attribute__ ((used)) char gPlaceholder1[kPlaceholderLength + 1] = "$ASIODRIVERPATH$";
__attribute__ ((used)) char gPlaceholder2[kPlaceholderLength + 1] = "$ASIODRIVERPATH$";
__attribute__ ((used)) char gPlaceholder3[kPlaceholderLength + 1] = "$ASIODRIVERPATH$";

void readPlaceholder (const char* copy, char out[kPlaceholderLength + 1])
{
    const volatile char* p = copy;
    for (uint32_t i = 0; i < kPlaceholderLength; ++i)
        out[i] = p[i];
    out[kPlaceholderLength] = 0;
}
} // namespace

CharBuffer::CharBuffer (uint32_t size)
{
    mData = size ? static_cast<char*> (std::calloc (size, 1)) : nullptr;
    mCapacity = mData ? size : 0;
}

CharBuffer::~CharBuffer() { std::free (mData); }

bool CharBuffer::reserve (uint32_t size)
{
    if (mCapacity >= size)
        return true;
    auto* grown = static_cast<char*> (std::calloc (size, 1));
    if (!grown)
        return false;
    if (mData)
        std::memcpy (grown, mData, mCapacity);
    std::free (mData);
    mData = grown;
    mCapacity = size;
    return true;
}

bool CharBuffer::append (const char* text)
{
    if (!text)
        return true;
    const size_t used = mData ? strnlen (mData, mCapacity) : 0;
    const size_t wanted = used + std::strlen (text) + 32;
    if (wanted > 0xFFFFFFFFu || !reserve (uint32_t (wanted)))
        return false;
    std::strncat (mData, text, mCapacity - used - 1);
    return true;
}

char* CharBuffer::detach()
{
    char* p = mData;
    mData = nullptr;
    mCapacity = 0;
    return p;
}

const char* singleInstanceName() { return kSingleInstanceName; }
win32::UINT showMessageNumber() { return win32::WM_USER + 12; }
const char* controlPanelFileName() { return kFileName; }

void patchPlaceholderForTesting (const char* folderName)
{
    if (!folderName)
    {
        std::memcpy (gPlaceholder1, "$ASIODRIVERPATH$", kPlaceholderLength);
        std::memcpy (gPlaceholder3, "$ASIODRIVERPATH$", kPlaceholderLength);
        return;
    }
    char text[kPlaceholderLength + 1] = {};
    std::strncpy (text, folderName, kPlaceholderLength);
    std::memcpy (gPlaceholder1, "PATCHED_________", kPlaceholderLength);
    std::memcpy (gPlaceholder3, text, kPlaceholderLength);
}

bool isControlPanelRunning (win32::HANDLE* mutexOut, win32::LPARAM parent)
{
    if (mutexOut)
        *mutexOut = nullptr;
    win32::HANDLE mutex = win32::CreateMutexA (nullptr, 0, kSingleInstanceName);
    const bool existed = mutex && win32::GetLastError() == win32::ERROR_ALREADY_EXISTS;
    if (existed)
    {
        win32::HWND window = win32::FindWindowA (nullptr, kSingleInstanceName);
        if (window && win32::PostMessageToWindowA (window, showMessageNumber(), 1, parent))
        {
            win32::CloseHandle (mutex);
            return true;
        }
    }
    if (mutexOut)
        *mutexOut = mutex;
    else if (mutex)
        win32::CloseHandle (mutex);
    return false;
}

char* getControlPanelPath (win32::HINSTANCE module)
{
    CharBuffer buffer (260);
    if (!buffer.capacity())
        return nullptr;
    char first[kPlaceholderLength + 1], second[kPlaceholderLength + 1], third[kPlaceholderLength + 1];
    readPlaceholder (gPlaceholder1, first);
    readPlaceholder (gPlaceholder2, second);
    readPlaceholder (gPlaceholder3, third);
    if (std::strcmp (first, second) != 0)
    {
        unsigned n = win32::GetWindowsDirectoryA (buffer.data(), buffer.capacity());
        if (n >= buffer.capacity())
        {
            if (!buffer.reserve (n + 32))
                return nullptr;
            n = win32::GetWindowsDirectoryA (buffer.data(), buffer.capacity());
            if (n >= buffer.capacity())
                return nullptr;
        }
        if (n == 0)
            return nullptr;
        const char separator[2] = { kSeparator, 0 };
        if (!buffer.append (separator) || !buffer.append (third) || !buffer.append (separator))
            return nullptr;
    }
    else
    {
        for (;;)
        {
            const win32::DWORD n = win32::GetModuleFileNameA (module, buffer.data(), buffer.capacity());
            if (n == 0)
                return nullptr;
            if (n + 1 < buffer.capacity())
                break;
            // Filled completely: the name may have been cut.
            if (buffer.capacity() > 0x100000 || !buffer.reserve (buffer.capacity() + 260))
                return nullptr;
        }
        char* cut = std::strrchr (buffer.data(), kSeparator);
        if (cut)
            cut[1] = 0;
        else
            buffer.data()[0] = 0;
    }
    if (!buffer.append (kFileName))
        return nullptr;
    return buffer.detach();
}

bool buildControlPanelCommandLine (const char* path, win32::HWND parent, uint64_t deviceId, CharBuffer& out)
{
    if (!path || !out.append ("\"") || !out.append (path) || !out.append ("\""))
        return false;
    char part[260];
    if (parent)
    {
        std::snprintf (part, sizeof part, " /w%p", static_cast<void*> (parent));
        if (!out.append (part))
            return false;
    }
    if (deviceId)
    {
        std::snprintf (part, sizeof part, " /i%016" PRIX64, deviceId);
        if (!out.append (part))
            return false;
    }
    return true;
}

bool launchControlPanel (win32::HWND parent, uint64_t deviceId, win32::HINSTANCE module)
{
    if (isControlPanelRunning (nullptr, win32::LPARAM (parent)))
        return true;
    char* path = getControlPanelPath (module);
    if (!path)
        return false;
    CharBuffer line (260);
    const bool built = buildControlPanelCommandLine (path, parent, deviceId, line);
    std::free (path);
    return built && launchProcess (nullptr, line.data(), false, false);
}

bool launchProcess (const char* application, char* commandLine, bool wait, bool pumpPaint)
{
    if (!application && !commandLine)
        return false;
    win32::STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    win32::PROCESS_INFORMATION info {};
    if (!win32::CreateProcessA (application, commandLine, nullptr, nullptr, 0, win32::CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                                &info))
        return false;
    if (!wait || info.hProcess <= 0)
    {
        win32::CloseProcessById (info.hProcess);
        return true;
    }
    if (pumpPaint)
    {
        while (!win32::GetExitCodeProcessById (info.hProcess, nullptr, 0))
        {
            win32::MSG msg;
            while (win32::PeekMessageA (&msg, nullptr, win32::WM_PAINT, win32::WM_PAINT, win32::PM_REMOVE))
                win32::DispatchMessageA (&msg);
            win32::Sleep (50);
        }
    }
    else
        win32::GetExitCodeProcessById (info.hProcess, nullptr, 1);
    return true;
}

} // namespace asio_driver
