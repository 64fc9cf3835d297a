// The client library's 8-bit string, its character and comparison helpers, the token scanner and the
// named list.
#pragma once

#include "zqcore/qvcollection.h"

class QVString : public QVObject
{
public:
    QVString();
    QVString (const QVString& other);
    QVString (char character, int32_t count);
    QVString (const char* text);
    ~QVString() override;
    QVString& operator= (const QVString& other)
    {
        assign (other);
        return *this;
    }

    int compare (const QVObject* other) const override;

    const char* getBuffer() const { return mBuffer; }
    char* getBuffer() { return mBuffer; }
    int32_t length() const { return mLength; }
    int32_t capacity() const { return mCapacity; }
    bool isEmpty() const { return mLength == 0; }

    void assign (const char* text);
    void assign (const QVString& other) { assign (other.mBuffer); }
    void append (const char* text);
    void appendChar (char c);
    void setLength (int32_t n);
    void reserve (int32_t n);
    void makeEmpty();
    void updateLength();

    bool equals (const QVString& other) const { return compare (&other) == 0; }
    int compareText (const char* text) const;
    int compareNoCase (const char* text) const;
    int32_t indexOf (const char* text) const;
    void left (QVString& out, int32_t n) const;
    void right (QVString& out, int32_t n) const;
    void mid (QVString& out, int32_t start, int32_t n) const;
    char* copyTo (char* buffer, int32_t n) const;
    char* newCopy() const; // free with Core::memFree
    void toLower();
    void toUpper();
    void replaceAll (const char* find, const char* replacement);
    void format (const char* format, ...);
    void setNumber (int32_t number);
    int32_t toInt() const;
    double toDouble() const;
    void trimLeft();
    void trimRight();
    void toHex (QVString& out) const;

private:
    bool allocate (int32_t capacity); // a zeroed buffer of that size, the old text copied in
    char* mBuffer = nullptr;
    int32_t mCapacity = 0;
    int32_t mLength = 0;
};

bool isAsciiLetter (int c);
bool isIdentifierChar (int c);
bool isDecimalDigit (int c);
bool isAlnumOrUnderscore (int c);
bool isSpaceChar (int c);
int toLowerAscii (int c);
int compareNoCaseN (const char* a, const char* b, int32_t n);
int compareNoCase (const char* a, const char* b);
void splitPath (const char* path, char* drive, size_t driveSize, char* folder, size_t folderSize, char* name, size_t nameSize,
                char* extension, size_t extensionSize);

class QVScanner
{
public:
    virtual ~QVScanner() = default;
    // The next token before the delimiter (quotes and escapes resolved) into out; the rest of the
    // text after the delimiter, or null when the token ended the text.
    static const char* nextToken (const char* text, QVString& out, char delimiter);
};

class QVNamedList : public QVObject
{
public:
    explicit QVNamedList (const QVString& name);
    ~QVNamedList() override;
    QVNamedList (const QVNamedList&) = delete;
    QVNamedList& operator= (const QVNamedList&) = delete;

    QVString* name() const { return mName; }
    QVString* text() const { return mText; }
    QVCollection* items() const { return mItems; }

private:
    QVString* mName;
    QVString* mText;
    QVCollection* mItems;
};
