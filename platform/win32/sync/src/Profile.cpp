// Profile (settings) files: "[section]" headers and "key=value" lines; section and key names compare
// without regard to case. Readers take a shared lock on the file, writers an exclusive one and
// rewrite it in place; the file is created by the first write.
#include "win32/Sync.h"

#include "win32/AsciiCase.h"
#include "win32/LastError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32
{

namespace
{

constexpr size_t kMaxFileSize = 16u << 20;

std::string trim (const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr (b, e - b);
}

bool sameName (const std::string& a, const char* b) { return asciiEqualNoCase (a, b); }

struct Line
{
    std::string text;   // trimmed
    std::string header; // section name when this is "[name]"
    bool isHeader = false;
    std::string key;   // trimmed key (the whole line when it has no '=')
    std::string value; // trimmed value, one pair of enclosing double quotes removed
};

Line parseLine (const std::string& raw)
{
    Line l;
    l.text = trim (raw);
    if (!l.text.empty() && l.text[0] == '[')
    {
        size_t close = l.text.find (']');
        l.isHeader = true;
        l.header = trim (l.text.substr (1, close == std::string::npos ? std::string::npos : close - 1));
        return l;
    }
    size_t eq = l.text.find ('=');
    l.key = trim (l.text.substr (0, eq));
    if (eq != std::string::npos)
    {
        l.value = trim (l.text.substr (eq + 1));
        if (l.value.size() >= 2 && l.value.front() == '"' && l.value.back() == '"')
            l.value = l.value.substr (1, l.value.size() - 2);
    }
    return l;
}

bool readAll (int fd, std::string& out)
{
    out.clear();
    char buffer[8192];
    for (;;)
    {
        ssize_t n = read (fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append (buffer, size_t (n));
        if (out.size() > kMaxFileSize)
            return false;
    }
}

std::vector<Line> parse (const std::string& text)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr (start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        raw.erase (std::remove (raw.begin(), raw.end(), '\0'), raw.end());
        lines.push_back (parseLine (raw));
        start = end + 1;
    }
    return lines;
}

// The file's lines; empty when it cannot be read.
std::vector<Line> load (const char* fileName)
{
    if (!fileName || !*fileName)
        return {};
    int fd = open (fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    flock (fd, LOCK_SH);
    std::string text;
    bool ok = readAll (fd, text);
    close (fd);
    return ok ? parse (text) : std::vector<Line> {};
}

// Index range [first, end) of the section's body lines; first = npos when the section is absent.
void findSection (const std::vector<Line>& lines, const char* section, size_t* first, size_t* end)
{
    *first = *end = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (!lines[i].isHeader || !sameName (lines[i].header, section))
            continue;
        size_t j = i + 1;
        while (j < lines.size() && !lines[j].isHeader)
            ++j;
        *first = i + 1;
        *end = j;
        return;
    }
}

bool isEntry (const Line& l) { return !l.isHeader && !l.text.empty() && l.text[0] != ';'; }

// Copies a list of NUL-terminated texts into out, ending with a second NUL; returns the characters
// stored without the final NUL, size - 2 when cut.
DWORD copyList (const std::vector<std::string>& items, char* out, DWORD size)
{
    if (!out || size == 0)
        return 0;
    if (size == 1)
    {
        out[0] = 0;
        return 0;
    }
    DWORD pos = 0;
    for (const std::string& item : items)
    {
        if (pos + item.size() + 1 > size - 1)
        {
            size_t room = size - 1 - pos;
            if (room > 0)
            {
                std::memcpy (out + pos, item.data(), room - 1);
                out[pos + room - 1] = 0;
            }
            out[size - 1] = 0;
            return size - 2;
        }
        std::memcpy (out + pos, item.data(), item.size());
        pos += DWORD (item.size());
        out[pos++] = 0;
    }
    out[pos] = 0;
    return pos == 0 ? 0 : pos;
}

DWORD copyText (const std::string& text, char* out, DWORD size)
{
    if (!out || size == 0)
        return 0;
    size_t n = std::min<size_t> (text.size(), size - 1);
    std::memcpy (out, text.data(), n);
    out[n] = 0;
    return DWORD (n);
}

bool safeName (const char* s) { return s && !std::strpbrk (s, "\r\n]=") && *s; }

} // namespace

DWORD GetPrivateProfileStringA (const char* section, const char* key, const char* defaultValue, char* out, DWORD size, const char* fileName)
{
    std::vector<Line> lines = load (fileName);
    if (!section)
    {
        std::vector<std::string> names;
        for (const Line& l : lines)
            if (l.isHeader)
                names.push_back (l.header);
        return copyList (names, out, size);
    }
    size_t first, end;
    findSection (lines, section, &first, &end);
    if (!key)
    {
        std::vector<std::string> keys;
        if (first != std::string::npos)
            for (size_t i = first; i < end; ++i)
                if (isEntry (lines[i]))
                    keys.push_back (lines[i].key);
        return copyList (keys, out, size);
    }
    if (first != std::string::npos)
        for (size_t i = first; i < end; ++i)
            if (isEntry (lines[i]) && sameName (lines[i].key, key))
                return copyText (lines[i].value, out, size);
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    SetLastError (ERROR_FILE_NOT_FOUND);
    return copyText (fallback, out, size);
}

UINT GetPrivateProfileIntA (const char* section, const char* key, int defaultValue, const char* fileName)
{
    if (!section || !key)
        return UINT (defaultValue);
    char value[256];
    static const char kMissing[] = "\x01missing";
    GetPrivateProfileStringA (section, key, kMissing, value, sizeof value, fileName);
    if (std::strcmp (value, kMissing) == 0)
        return UINT (defaultValue);
    const char* p = value;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        base = 16;
        p += 2;
    }
    uint32_t v = 0;
    for (; *p; ++p)
    {
        int d = std::isdigit (static_cast<unsigned char> (*p))                         ? *p - '0'
                : (base == 16 && std::isxdigit (static_cast<unsigned char> (*p)) != 0) ? (asciiToLower (*p) - 'a' + 10)
                                                                                       : -1;
        if (d < 0)
            break;
        v = v * uint32_t (base) + uint32_t (d);
    }
    return negative ? UINT (0u - v) : UINT (v);
}

DWORD GetPrivateProfileSectionA (const char* section, char* out, DWORD size, const char* fileName)
{
    if (!section)
        return copyList ({}, out, size);
    std::vector<Line> lines = load (fileName);
    size_t first, end;
    findSection (lines, section, &first, &end);
    std::vector<std::string> entries;
    if (first != std::string::npos)
        for (size_t i = first; i < end; ++i)
            if (isEntry (lines[i]))
                entries.push_back (lines[i].text);
    return copyList (entries, out, size);
}

BOOL WritePrivateProfileStringA (const char* section, const char* key, const char* value, const char* fileName)
{
    // Names that would change the file's structure (line breaks, brackets, '=') are refused.
    if (!safeName (section) || (key && !safeName (key)) || !fileName || !*fileName)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    std::string cleanValue = value ? value : "";
    cleanValue = cleanValue.substr (0, cleanValue.find_first_of ("\r\n"));
    int fd = open (fileName, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        SetLastError (errno == ENOENT ? 3 /* ERROR_PATH_NOT_FOUND */ : ERROR_ACCESS_DENIED);
        return FALSE_;
    }
    flock (fd, LOCK_EX);
    std::string text;
    if (!readAll (fd, text))
    {
        close (fd);
        SetLastError (ERROR_ACCESS_DENIED);
        return FALSE_;
    }
    // Keep the raw lines, so comments and layout survive; parse alongside.
    std::vector<std::string> raw;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string r = text.substr (start, end - start);
        if (!r.empty() && r.back() == '\r')
            r.pop_back();
        raw.push_back (r);
        start = end + 1;
    }
    std::vector<Line> lines;
    for (const std::string& r : raw)
        lines.push_back (parseLine (r));
    size_t first, end;
    findSection (lines, section, &first, &end);
    if (!key)
    {
        if (first != std::string::npos)
            raw.erase (raw.begin() + long (first - 1), raw.begin() + long (end));
    }
    else
    {
        std::string entry = std::string (key) + "=" + cleanValue;
        if (first == std::string::npos)
        {
            if (value)
            {
                raw.push_back (std::string ("[") + section + "]");
                raw.push_back (entry);
            }
        }
        else
        {
            size_t found = std::string::npos;
            for (size_t i = first; i < end; ++i)
                if (isEntry (lines[i]) && sameName (lines[i].key, key))
                {
                    found = i;
                    break;
                }
            if (found != std::string::npos)
            {
                if (value)
                    raw[found] = entry;
                else
                    raw.erase (raw.begin() + long (found));
            }
            else if (value)
            {
                size_t at = end;
                while (at > first && trim (raw[at - 1]).empty())
                    --at;
                raw.insert (raw.begin() + long (at), entry);
            }
        }
    }
    std::string result;
    for (const std::string& r : raw)
        result += r + "\r\n";
    bool ok = ftruncate (fd, 0) == 0 && lseek (fd, 0, SEEK_SET) == 0;
    for (size_t done = 0; ok && done < result.size();)
    {
        ssize_t n = write (fd, result.data() + done, result.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t (n) : 0;
    }
    close (fd);
    if (!ok)
        SetLastError (ERROR_ACCESS_DENIED);
    return ok ? TRUE_ : FALSE_;
}

} // namespace win32
