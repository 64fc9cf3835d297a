/*
 * Exercises the string, token scanner and ini file classes through their public calls, pinning
 * exact results for ordinary, empty, null and oversized input. Many string checks run in sequence
 * on one object, so the expected values depend on the calls above them. Ini tests work on a real
 * temporary file that is removed when its helper goes out of scope. They compare what the reader
 * returns with what was written, both through the class and from the raw bytes.
 */
#include "zqcore/qvinifile.h"

#include "support/TempPath.h"
#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// Pins how the allocation follows the text: assigning leaves room for the length plus 33, so 0, 10
// and 40 characters give 33, 43 and 73. A buffer that is already large enough is kept.
TEST (UserStrings, GrowthRule)
{
    QVString s;
    EXPECT_EQ (s.capacity(), 33);
    s.assign (std::string (40, 'x').c_str());
    EXPECT_EQ (s.capacity(), 73);
    s.assign ("0123456789");
    // Shorter text keeps the larger buffer, while a copy is sized from the 10 characters and not
    // from the source's capacity.
    EXPECT_EQ (s.capacity(), 73);
    EXPECT_EQ (s.length(), 10);
    QVString copy (s);
    EXPECT_EQ (copy.capacity(), 43);
    QVString filled ('z', 3), nul ('\0', 5), none ('a', 0);
    EXPECT_STREQ (filled.getBuffer(), "zzz");
    EXPECT_EQ (nul.length(), 0);
    // Room is set aside for the five requested characters (5 + 33), although the first zero byte
    // already ends the text.
    EXPECT_EQ (nul.capacity(), 38);
    EXPECT_TRUE (none.isEmpty());
    QVString fromNull (static_cast<const char*> (nullptr));
    EXPECT_TRUE (fromNull.isEmpty());
    s.reserve (200);
    // An explicit reserve adds just one byte for the terminator, and a smaller request never
    // shrinks the buffer.
    EXPECT_EQ (s.capacity(), 201);
    s.reserve (5);
    EXPECT_EQ (s.capacity(), 201);
    s.makeEmpty();
    // Emptying gives up the 201-byte buffer and returns to the starting capacity, unlike assigning
    // a shorter text.
    EXPECT_EQ (s.capacity(), 33);
    QVString a;
    for (int i = 0; i < 100; ++i)
        a.appendChar ('k');
    EXPECT_EQ (a.length(), 100);
    // The source lies in the buffer that may have to grow, so append must not read it after that
    // storage has been replaced or overwritten.
    a.append (a.getBuffer()); // a part of itself
    EXPECT_EQ (a.length(), 200);
    a.append (nullptr);
    EXPECT_EQ (a.length(), 200);
}

TEST (UserStrings, EditingOperations)
{
    QVString s ("ab");
    // Growing pads with spaces, shrinking cuts the text, and a negative length counts as zero.
    s.setLength (5);
    EXPECT_STREQ (s.getBuffer(), "ab   ");
    s.setLength (1);
    EXPECT_STREQ (s.getBuffer(), "a");
    s.setLength (-3);
    EXPECT_TRUE (s.isEmpty());

    QVString r ("aba");
    // Inserted text is not searched again; otherwise replacing "a" with "aa" would never end.
    r.replaceAll ("a", "aa");
    EXPECT_STREQ (r.getBuffer(), "aabaa");
    // An empty search text matches nothing and leaves the string alone, while a null replacement
    // deletes each match.
    r.replaceAll ("", "x");
    EXPECT_STREQ (r.getBuffer(), "aabaa");
    r.replaceAll ("aa", nullptr);
    EXPECT_STREQ (r.getBuffer(), "b");

    QVString t ("Hello World"), part;
    t.left (part, 5);
    EXPECT_STREQ (part.getBuffer(), "Hello");
    t.right (part, 5);
    EXPECT_STREQ (part.getBuffer(), "World");
    // Counts beyond the text are clamped: 99 from the right gives all 11 characters, and 99 from
    // position 6 gives the remaining five.
    t.right (part, 99);
    EXPECT_STREQ (part.getBuffer(), "Hello World");
    t.mid (part, 6, 99);
    EXPECT_STREQ (part.getBuffer(), "World");
    t.mid (part, 12, 1);
    EXPECT_TRUE (part.isEmpty());
    t.mid (part, 2, 0);
    EXPECT_TRUE (part.isEmpty());
    EXPECT_EQ (t.indexOf ("World"), 6);
    EXPECT_EQ (t.indexOf ("none"), -1);
    EXPECT_EQ (t.indexOf (nullptr), -1);
    char out[16];
    // The limit counts characters without the terminator, so a limit of 4 writes five bytes. With
    // -1 the whole text is copied, here 12 bytes into the 16 available.
    EXPECT_STREQ (t.copyTo (out, 4), "Hell");
    EXPECT_STREQ (t.copyTo (out, -1), "Hello World");
    EXPECT_EQ (t.copyTo (nullptr, 3), nullptr);
    char* copy = t.newCopy();
    EXPECT_STREQ (copy, "Hello World");
    // The caller owns the copy and must release it with the library's own allocator, not with
    // delete or free.
    Core::memFree (copy);
    t.toUpper();
    EXPECT_STREQ (t.getBuffer(), "HELLO WORLD");
    t.toLower();
    EXPECT_STREQ (t.getBuffer(), "hello world");

    QVString spaced ("\t  x y \r\n");
    spaced.trimLeft();
    spaced.trimRight();
    EXPECT_STREQ (spaced.getBuffer(), "x y");
    // The byte 0xAB is negative where char is signed, so this also checks that it yields two
    // digits and no sign-extended ones.
    QVString hex ("J\xAB"), hexOut;
    hex.toHex (hexOut);
    EXPECT_STREQ (hexOut.getBuffer(), "4AAB");
}

TEST (UserStrings, NumbersAndFormat)
{
    // A suffix directly after the number scales it: 1.5M is 1.5 times 1,000,000, and -2t is -2
    // times 1,000. In "12 kHz" the text after the space leaves 12 unscaled, and text without a
    // number gives 0.
    struct
    {
        const char* text;
        double value;
    } doubles[] = { { "1.5M", 1'500'000 }, { "-2t", -2000 }, { "12 kHz", 12 }, { "", 0 }, { "x", 0 }, { "2.5e1", 25 } };
    for (auto& d : doubles)
        EXPECT_DOUBLE_EQ (QVString (d.text).toDouble(), d.value) << d.text;
    EXPECT_EQ (QVString ("123abc").toInt(), 123);
    EXPECT_EQ (QVString ("-42").toInt(), -42);
    EXPECT_EQ (QVString ("abc").toInt(), 0);
    QVString n;
    n.setNumber (-17);
    EXPECT_STREQ (n.getBuffer(), "-17");
    QVString f;
    f.format ("%s-%d", "id", 9);
    EXPECT_STREQ (f.getBuffer(), "id-9");
    std::string longText (5000, 'w');
    f.format ("%s", longText.c_str());
    EXPECT_EQ (f.length(), 2047); // cut to the 2,048-byte buffer
    QVString big (std::string (300, '7').c_str());
    // 255 sevens are about 7.8e254, so the bound holds for the shortened text too.
    EXPECT_GT (big.toDouble(), 1e250); // the number text is held to 255 characters
}

TEST (UserStrings, ComparisonsAndCharacterClasses)
{
    // Null sorts before any text and equals another null. The results are compared as exactly -1,
    // 0 or 1, so a mere sign would not pass.
    struct
    {
        const char* a;
        const char* b;
        int want;
    } cases[] = { { "abc", "ABD", -1 },    { "ab", "abc", -1 },  { "ABC", "abc", 0 }, { "b", "A", 1 },
                  { nullptr, nullptr, 0 }, { nullptr, "a", -1 }, { "a", nullptr, 1 } };
    for (auto& c : cases)
        EXPECT_EQ (compareNoCase (c.a, c.b), c.want) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    EXPECT_EQ (compareNoCaseN ("abcX", "ABCy", 3), 0);
    QVString a ("a"), b ("b");
    EXPECT_EQ (a.compare (&b), -1);
    EXPECT_EQ (b.compare (&a), 1);
    EXPECT_TRUE (a.equals (QVString ("a")));
    EXPECT_LT (a.compareText ("c"), 0);
    EXPECT_EQ (QVString ("HeLLo").compareNoCase ("hello"), 0);
    QVObject plain;
    // Comparing with an object that is no string also gives 0, so a 0 from this call does not
    // prove equal text.
    EXPECT_EQ (a.compare (&plain), 0);

    EXPECT_TRUE (isSpaceChar (9) && isSpaceChar (13) && isSpaceChar (32) && isSpaceChar (0x81) && isSpaceChar (0xA0));
    EXPECT_FALSE (isSpaceChar (0x86) || isSpaceChar (0x91) || isSpaceChar ('a') || isSpaceChar (0));
    EXPECT_TRUE (isIdentifierChar ('_') && !isIdentifierChar ('1') && isAlnumOrUnderscore ('1'));
    EXPECT_EQ (toLowerAscii ('Q'), 'q');
    EXPECT_EQ (toLowerAscii (0xC4), 0xC4);

    char drive[3], folder[64], name[8], ext[8];
    // Joining the four parts gives the path back: the folder keeps both outer backslashes and the
    // extension keeps its dot.
    splitPath ("C:\\Program Files\\Tandemlink\\driver.dll", drive, sizeof drive, folder, sizeof folder, name, sizeof name, ext, sizeof ext);
    EXPECT_STREQ (drive, "C:");
    EXPECT_STREQ (folder, "\\Program Files\\Tandemlink\\");
    EXPECT_STREQ (name, "driver");
    EXPECT_STREQ (ext, ".dll");
    // A null buffer with size 0 skips that part. Each 8-byte buffer holds seven characters and the
    // terminator.
    splitPath ("averyverylongname.extension", nullptr, 0, folder, sizeof folder, name, sizeof name, ext, sizeof ext);
    EXPECT_STREQ (folder, "");
    EXPECT_STREQ (name, "averyve"); // cut to the buffer
    EXPECT_STREQ (ext, ".extens");
}

TEST (UserStrings, SpaceCharactersAreExactlyTheTablesCodes)
{
    // 9 to 13 and 32; 0x81 to 0x90 but 0x86; 0x93 to 0xA0.
    for (int c = 0; c < 256; ++c)
    {
        const bool expected = (c >= 9 && c <= 13) || c == 32 || (c >= 0x81 && c <= 0x90 && c != 0x86) || (c >= 0x93 && c <= 0xA0);
        // Where char is signed, the cast turns codes from 128 up into negative values, which must
        // still be classed by their byte value.
        EXPECT_EQ (isSpaceChar (char (c)), expected) << c;
    }
}

// The string replaces the root's compare in slot 0; the others stay the root's, the virtual
// destructor at slot 2 in a count that gives it one slot.
TEST (UserStrings, CompareTakesTheRootsFirstSlot)
{
    using tltest::slotCountingDestructorOnce;
    constexpr std::ptrdiff_t destructor = 2;
    // The expected numbers skip 2 because the destructor sits there, between notify at 1 and
    // matches at 3.
    const tltest::SlotRow slots[] = {
        { "compare", slotCountingDestructorOnce (&QVString::compare, destructor), 0 },
        { "notify", slotCountingDestructorOnce (&QVString::notify, destructor), 1 },
        { "matches", slotCountingDestructorOnce (&QVString::matches, destructor), 3 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

TEST (UserScanner, Tokens)
{
    // Spaces before the token and after the delimiter are skipped, but those before the delimiter
    // stay. Quotes hide a delimiter even in mid-token; they are removed when they open the token
    // and kept in the "say" case. A delimiter at the very end gives an empty rest, which differs
    // from the null that means none was found.
    struct
    {
        const char* text;
        const char* token;
        const char* rest; // null: the token ended the text
    } cases[] = {
        { "  key = value", "key ", "value" },
        { "\"a=b\"=c", "a=b", "c" },
        { "no delimiter", "no delimiter", nullptr },
        { "a\\=b=c", "a\\", "b=c" }, // a backslash before '=' is no escape
        { "x\\\"y=z", "x\"y", "z" }, // an escaped quote does not start quoting
        { "p\\(q\\)=", "p(q)", "" },
        { "say \"a=b\" end=1", "say \"a=b\" end", "1" },
        { "\"", "", nullptr },
        { "trail\\", "trail\\", nullptr },
        { "", "", nullptr },
    };
    for (auto& c : cases)
    {
        // The old content shows that each call replaces the token, even when the result is empty
        // or the text is null.
        QVString token ("stale");
        const char* rest = QVScanner::nextToken (c.text, token, '=');
        EXPECT_STREQ (token.getBuffer(), c.token) << c.text;
        if (c.rest)
            EXPECT_STREQ (rest, c.rest) << c.text;
        else
            EXPECT_EQ (rest, nullptr) << c.text;
    }
    QVString token ("stale");
    EXPECT_EQ (QVScanner::nextToken (nullptr, token, '='), nullptr);
    EXPECT_TRUE (token.isEmpty());
}

namespace
{

// Owns a file name, not an open file: nothing exists on disk until a test or the ini class writes
// it.
struct TempIni
{
    // The process id separates test processes running at once, and the counter separates objects
    // within one process.
    TempIni() { path = tltest::temporaryPath ("zqcore-ini-" + std::to_string (getpid()) + "-" + std::to_string (counter++) + ".ini"); }
    ~TempIni() { std::remove (path.c_str()); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read. Binary mode keeps the \r\n pairs exact.
    void write (const std::string& text) { std::ofstream (path, std::ios::binary) << text; }
    std::string read() const
    {
        std::ifstream in (path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
    static inline int counter = 0;
};

} // namespace

TEST (UserIniFile, SectionValuesByPosition)
{
    TempIni file;
    file.write ("[Other]\r\nx=9\r\n[Devices]\r\na=1\r\nb\r\nc = 3\r\n");
    QVIniFile ini (file.path.c_str());
    QVString devices ("devices"), value;
    // The line "b" without an equals sign counts as an entry and has an empty value, so "c" is at
    // position 2. The default appears only for positions outside 0 to 2.
    EXPECT_EQ (ini.valueCount (devices), 3);
    ini.readValue (devices, 0, value, "d");
    EXPECT_STREQ (value.getBuffer(), "1");
    ini.readValue (devices, 1, value, "d");
    EXPECT_STREQ (value.getBuffer(), "");
    ini.readValue (devices, 2, value, "d");
    EXPECT_STREQ (value.getBuffer(), "3");
    ini.readValue (devices, 3, value, "d");
    EXPECT_STREQ (value.getBuffer(), "d");
    EXPECT_EQ (ini.readIntValue (devices, 2, -1), 3);
    EXPECT_EQ (ini.readIntValue (devices, -1, -1), -1);
    // The same section in any case reuses the cache, even when the file changed.
    file.write ("[Devices]\r\nonly=1\r\n");
    EXPECT_EQ (ini.valueCount (QVString ("DEVICES")), 3);
    // Asking for another section drops the cached one, so the next request for devices reads the
    // changed file and finds one entry.
    EXPECT_EQ (ini.valueCount (QVString ("other")), 0);
    EXPECT_EQ (ini.valueCount (devices), 1);
}

TEST (UserIniFile, ReadWriteAndLimits)
{
    TempIni file;
    QVIniFile ini (file.path.c_str());
    QVString section ("Asio"), key ("Buffer"), value;
    ini.readString (section, key, value, "none");
    EXPECT_STREQ (value.getBuffer(), "none");
    EXPECT_EQ (access (file.path.c_str(), F_OK), -1); // reading creates nothing
    EXPECT_TRUE (ini.writeInt (section, key, 256));
    EXPECT_EQ (ini.readInt (QVString ("ASIO"), QVString ("buffer"), 0), 256);
    EXPECT_TRUE (ini.writeString (section, QVString ("Name"), "usb audio"));
    EXPECT_TRUE (ini.writeString (section, key, "512"));
    // Rewriting Buffer replaces its value in place: the key stays ahead of Name, and no second
    // line appears.
    EXPECT_EQ (file.read(), "[Asio]\r\nBuffer=512\r\nName=usb audio\r\n");
    ini.readString (section, QVString ("name"), value, "");
    EXPECT_STREQ (value.getBuffer(), "usb audio");
    EXPECT_EQ (ini.readInt (section, QVString ("missing"), -7), -7);

    std::string longValue (400, 'v');
    EXPECT_TRUE (ini.writeString (section, key, longValue.c_str()));
    ini.readString (section, key, value, "");
    EXPECT_EQ (value.length(), 255);
    // A value cannot add lines or sections to the file.
    EXPECT_TRUE (ini.writeString (section, key, "1\r\n[Injected]\r\nx=2"));
    EXPECT_EQ (ini.valueCount (QVString ("injected")), 0);
    // A closing bracket would end the section header early, so such a name is refused, as is an
    // empty one.
    EXPECT_FALSE (ini.writeString (QVString ("bad]name"), key, "1"));
    EXPECT_FALSE (ini.writeString (QVString (""), key, "1"));

    ini.clearSection (section);
    EXPECT_EQ (ini.valueCount (section), 0);
    ini.readString (section, key, value, "gone");
    EXPECT_STREQ (value.getBuffer(), "gone");
}

TEST (UserIniFile, HugeSectionIsCutNotOverrun)
{
    TempIni file;
    std::string text = "[Big]\r\n";
    // The entries come to about 88,900 bytes. The first 1,000 take 28,890 of them, so more than
    // 1,000 fit below the limit.
    for (int i = 0; i < 3000; ++i)
        text += "key" + std::to_string (i) + "=" + std::string (20, 'x') + "\r\n";
    file.write (text);
    QVIniFile ini (file.path.c_str());
    int32_t n = ini.valueCount (QVString ("big"));
    EXPECT_GT (n, 1000);
    EXPECT_LT (n, 3000); // 32,767 bytes hold only part of it
    QVString last;
    // The last entry kept may be cut in the middle, so only an upper bound on its length is
    // certain.
    ini.readValue (QVString ("big"), n - 1, last, "");
    EXPECT_LE (last.length(), 20);
}
