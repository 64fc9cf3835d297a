#pragma once
// Module handles and file names (over the dynamic loader), wide-text lower-casing, and message boxes
// that are recorded instead of shown.
#include "win32/Types.h"

#include <string>
#include <vector>

namespace win32
{
using WCHAR = char16_t;
struct ModuleTag;
using HMODULE = ModuleTag*;

constexpr DWORD MAX_PATH = 260;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

/** The loaded module whose file name (without folder) equals name, case-insensitively; null for
    none. A null name gives the program itself. */
HMODULE GetModuleHandleA (const char* name);
/** With FLAG_FROM_ADDRESS, the module that holds the address given as name. */
BOOL GetModuleHandleExA (DWORD flags, const char* name, HMODULE* module);
/** The module's full path, cut to size - 1 characters and terminated; returns the characters
    written, 0 when the module is unknown (or size is 0). A null module is the program. */
DWORD GetModuleFileNameA (HMODULE module, char* fileName, DWORD size);
DWORD GetModuleFileNameW (HMODULE module, WCHAR* fileName, DWORD size);
/** Lower-cases length characters in place (ASCII and Latin-1 letters); returns length. */
DWORD CharLowerBuffW (WCHAR* text, DWORD length);

constexpr unsigned MB_OK = 0;
constexpr int IDOK = 1;
/** Records the box (text, caption, type), writes one line to standard error, returns IDOK. */
int MessageBoxA (void* window, const char* text, const char* caption, unsigned type);

struct RecordedMessageBox
{
    std::string text;
    std::string caption;
    unsigned type = 0;
};
std::vector<RecordedMessageBox> recordedMessageBoxes();
void clearRecordedMessageBoxes();
} // namespace win32
