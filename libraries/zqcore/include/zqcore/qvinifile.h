// Reads and writes a settings file through the system's profile-file calls; values of one section at
// a time are cached by position.
#pragma once

#include "zqcore/qvstring.h"

class QVIniFile
{
public:
    explicit QVIniFile (const char* path) : mPath (path) {}

    void readString (const QVString& section, const QVString& key, QVString& out, const char* defaultValue);
    int32_t readInt (const QVString& section, const QVString& key, int32_t defaultValue);
    bool writeString (const QVString& section, const QVString& key, const char* value);
    bool writeInt (const QVString& section, const QVString& key, int32_t number);
    void clearSection (const QVString& section);

    int32_t valueCount (const QVString& section);
    void readValue (const QVString& section, int32_t index, QVString& out, const char* defaultValue);
    int32_t readIntValue (const QVString& section, int32_t index, int32_t defaultValue);
    void loadSection (const QVString& section);

private:
    const char* mPath;
    QVString mCachedSection;
    QVCollection mCachedValues;
};
