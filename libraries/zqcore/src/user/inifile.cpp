// QVIniFile over the profile-file calls.
#include "zqcore/qvinifile.h"

#include "win32/Sync.h"

namespace
{
constexpr uint32_t kValueBuffer = 256; // 255 characters and the NUL
constexpr uint32_t kSectionBuffer = 32767;
} // namespace

// The local buffer cuts values longer than 255 characters, and a null default reads as an empty
// string.
void QVIniFile::readString (const QVString& section, const QVString& key, QVString& out, const char* defaultValue)
{
    char value[kValueBuffer];
    win32::GetPrivateProfileStringA (section.getBuffer(), key.getBuffer(), defaultValue ? defaultValue : "", value, sizeof value, mPath);
    out.assign (value);
}

int32_t QVIniFile::readInt (const QVString& section, const QVString& key, int32_t defaultValue)
{
    return int32_t (win32::GetPrivateProfileIntA (section.getBuffer(), key.getBuffer(), defaultValue, mPath));
}

bool QVIniFile::writeString (const QVString& section, const QVString& key, const char* value)
{
    return win32::WritePrivateProfileStringA (section.getBuffer(), key.getBuffer(), value, mPath) != 0;
}

bool QVIniFile::writeInt (const QVString& section, const QVString& key, int32_t number)
{
    QVString text;
    text.setNumber (number);
    return writeString (section, key, text.getBuffer());
}

void QVIniFile::clearSection (const QVString& section)
{
    // A null key makes the profile call delete the entire section.
    win32::WritePrivateProfileStringA (section.getBuffer(), nullptr, nullptr, mPath);
    // The cached name stays, so a later read by index finds an empty list without loading the
    // section again.
    if (compareNoCase (mCachedSection.getBuffer(), section.getBuffer()) == 0)
        mCachedValues.removeAll();
}

// Caches the values of one section at a time, without their keys, for access by index. The name is
// kept in lower case so that another spelling still hits the cache; an empty name is loaded anew
// on each call.
void QVIniFile::loadSection (const QVString& section)
{
    QVString name (section);
    name.toLower();
    if (name.equals (mCachedSection) && !mCachedSection.isEmpty())
        return;
    mCachedValues.removeAll();
    mCachedSection.assign (name);
    auto* buffer = static_cast<char*> (Core::memAlloc (kSectionBuffer));
    if (!buffer)
        return;
    uint32_t n = win32::GetPrivateProfileSectionA (section.getBuffer(), buffer, kSectionBuffer, mPath);
    // Keeps the terminating zero below inside the buffer.
    if (n >= kSectionBuffer)
        n = kSectionBuffer - 1;
    buffer[n] = 0;
    // The section arrives as zero-terminated lines back to back. For "a=1" and "b=2" n is 8, the
    // lines start at 0 and 4, and the next step reaches 8 and stops.
    for (uint32_t at = 0; at < n;)
    {
        const char* line = buffer + at;
        uint32_t length = 0;
        while (at + length < n && line[length])
            ++length;
        if (length == 0)
            break;
        QVString key;
        const char* rest = QVScanner::nextToken (line, key, '=');
        // A line without '=' gives a null rest and is stored as an empty value. The noexcept
        // operator new can return null, which is why value is tested.
        auto* value = new QVString (rest ? rest : "");
        // A refused string has no owner, so it is deleted here.
        if (value && !mCachedValues.add (value))
            delete value;
        at += length + 1;
    }
    Core::memFree (buffer);
}

int32_t QVIniFile::valueCount (const QVString& section)
{
    loadSection (section);
    return mCachedValues.count();
}

void QVIniFile::readValue (const QVString& section, int32_t index, QVString& out, const char* defaultValue)
{
    loadSection (section);
    if (auto* value = static_cast<QVString*> (mCachedValues.get (index)))
        out.assign (*value);
    else
        out.assign (defaultValue);
}

int32_t QVIniFile::readIntValue (const QVString& section, int32_t index, int32_t defaultValue)
{
    loadSection (section);
    if (auto* value = static_cast<QVString*> (mCachedValues.get (index)))
        return value->toInt();
    return defaultValue;
}
