// Starts the control panel program unless an instance that answers to the single-instance name
// runs already; builds its path and command line.
#pragma once

#include "win32/Module.h"
#include "win32/Window.h"

#include <cstdint>

namespace asio_driver
{

// A growable zeroed text buffer.
class CharBuffer
{
public:
    explicit CharBuffer (uint32_t size);
    ~CharBuffer();
    CharBuffer (const CharBuffer&) = delete;
    CharBuffer& operator= (const CharBuffer&) = delete;

    bool append (const char* text);
    bool reserve (uint32_t size);
    char* data() { return mData; }
    uint32_t capacity() const { return mCapacity; }
    // Hands the block to the caller (free with std::free) and empties the buffer.
    char* detach();

private:
    char* mData = nullptr;
    uint32_t mCapacity = 0;
};

const char* singleInstanceName();
win32::UINT showMessageNumber();
// The program's file name in its folder.
const char* controlPanelFileName();

bool isControlPanelRunning (win32::HANDLE* mutexOut, win32::LPARAM parentWindow);
// The program's full path (free with std::free); null on failure.
char* getControlPanelPath (win32::HINSTANCE module);
// The command line for the path, parent window and device id ("" parts left out for null and 0).
bool buildControlPanelCommandLine (const char* path, win32::HWND parentWindow, uint64_t deviceId, CharBuffer& out);
bool launchControlPanel (win32::HWND parentWindow, uint64_t deviceId, win32::HINSTANCE module);
bool launchProcess (const char* application, char* commandLine, bool wait, bool pumpPaint);

// Tests: the placeholder copies as an installer would patch them (null text restores them).
void patchPlaceholderForTesting (const char* folderName);

} // namespace asio_driver
