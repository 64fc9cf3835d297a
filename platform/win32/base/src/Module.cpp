#include "win32/Module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <strings.h>
#include <unistd.h>

namespace win32
{
namespace
{
std::mutex boxMutex;
std::vector<RecordedMessageBox> boxes;

struct Search
{
    const char* name = nullptr; // base name to match, or null
    uintptr_t address = 0;      // address to find, or 0
    uintptr_t base = 0;         // result: the module's load address (its identity)
    std::string path;           // result: the module's path ("" for the program)
    bool found = false;
};

const char* baseName (const char* path)
{
    const char* slash = std::strrchr (path, '/');
    return slash ? slash + 1 : path;
}

std::string programPath()
{
    char buffer[4096];
    ssize_t n = readlink ("/proc/self/exe", buffer, sizeof (buffer) - 1);
    if (n <= 0)
        return {};
    buffer[n] = 0;
    return buffer;
}

int visit (dl_phdr_info* info, size_t, void* data)
{
    auto* s = static_cast<Search*> (data);
    std::string path = info->dlpi_name ? info->dlpi_name : "";
    bool isProgram = path.empty();
    if (isProgram)
        path = programPath();
    if (s->address != 0)
    {
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_LOAD)
                continue;
            uintptr_t start = info->dlpi_addr + ph.p_vaddr;
            if (s->address >= start && s->address < start + ph.p_memsz)
            {
                s->found = true;
                break;
            }
        }
    }
    else if (s->name == nullptr)
        s->found = isProgram;
    else
        s->found = !path.empty() && strcasecmp (baseName (path.c_str()), s->name) == 0;
    if (!s->found)
        return 0;
    // The program's load address may be 0 for a fixed-position executable: use its headers instead.
    s->base = info->dlpi_addr != 0 ? info->dlpi_addr : reinterpret_cast<uintptr_t> (info->dlpi_phdr);
    s->path = path;
    return 1;
}

bool findByHandle (HMODULE module, std::string& path)
{
    Search s;
    if (module == nullptr)
    {
        dl_iterate_phdr (visit, &s);
        path = s.path;
        return s.found;
    }
    struct ByBase
    {
        uintptr_t base;
        std::string path;
        bool found = false;
    } b { reinterpret_cast<uintptr_t> (module), {} };
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            auto* b = static_cast<ByBase*> (data);
            uintptr_t base = info->dlpi_addr != 0 ? info->dlpi_addr : reinterpret_cast<uintptr_t> (info->dlpi_phdr);
            if (base != b->base)
                return 0;
            b->path = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : programPath();
            b->found = true;
            return 1;
        },
        &b);
    path = b.path;
    return b.found;
}

std::u16string widen (const std::string& s)
{
    // UTF-8 to UTF-16; a malformed byte is kept as its own code unit.
    std::u16string out;
    for (size_t i = 0; i < s.size();)
    {
        unsigned char c = static_cast<unsigned char> (s[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 4 <= s.size())
        {
            cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            n = 4;
        }
        else if (c >= 0xE0 && i + 3 <= s.size())
        {
            cp = ((c & 0xFu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        }
        else if (c >= 0xC0 && i + 2 <= s.size())
        {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out.push_back (static_cast<char16_t> (0xD800 + (cp >> 10)));
            out.push_back (static_cast<char16_t> (0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back (static_cast<char16_t> (cp));
        i += n;
    }
    return out;
}
} // namespace

HMODULE GetModuleHandleA (const char* name)
{
    Search s;
    s.name = name;
    dl_iterate_phdr (visit, &s);
    return s.found ? reinterpret_cast<HMODULE> (s.base) : nullptr;
}

BOOL GetModuleHandleExA (DWORD flags, const char* name, HMODULE* module)
{
    if (module == nullptr)
        return FALSE_;
    *module = nullptr;
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0)
    {
        *module = GetModuleHandleA (name);
        return *module != nullptr ? TRUE_ : FALSE_;
    }
    Search s;
    s.address = reinterpret_cast<uintptr_t> (name);
    if (s.address == 0)
        return FALSE_;
    dl_iterate_phdr (visit, &s);
    if (!s.found)
        return FALSE_;
    *module = reinterpret_cast<HMODULE> (s.base);
    return TRUE_;
}

DWORD GetModuleFileNameA (HMODULE module, char* fileName, DWORD size)
{
    std::string path;
    if (fileName == nullptr || size == 0 || !findByHandle (module, path) || path.empty())
        return 0;
    DWORD n = static_cast<DWORD> (std::min<size_t> (path.size(), size - 1));
    std::memcpy (fileName, path.data(), n);
    fileName[n] = 0;
    return n;
}

DWORD GetModuleFileNameW (HMODULE module, WCHAR* fileName, DWORD size)
{
    std::string path;
    if (fileName == nullptr || size == 0 || !findByHandle (module, path) || path.empty())
        return 0;
    std::u16string wide = widen (path);
    DWORD n = static_cast<DWORD> (std::min<size_t> (wide.size(), size - 1));
    std::memcpy (fileName, wide.data(), n * sizeof (WCHAR));
    fileName[n] = 0;
    return n;
}

DWORD CharLowerBuffW (WCHAR* text, DWORD length)
{
    if (text == nullptr)
        return 0;
    for (DWORD i = 0; i < length; ++i)
    {
        WCHAR c = text[i];
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            text[i] = static_cast<WCHAR> (c + 32);
    }
    return length;
}

int MessageBoxA (void*, const char* text, const char* caption, unsigned type)
{
    RecordedMessageBox box { text ? text : "", caption ? caption : "", type };
    std::fprintf (stderr, "[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
    std::lock_guard<std::mutex> lock (boxMutex);
    boxes.push_back (std::move (box));
    return IDOK;
}

std::vector<RecordedMessageBox> recordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock (boxMutex);
    return boxes;
}

void clearRecordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock (boxMutex);
    boxes.clear();
}
} // namespace win32
