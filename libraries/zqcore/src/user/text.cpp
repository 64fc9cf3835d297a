#include "zqcore/coresort.h"
#include "zqcore/coretext.h"

namespace Core
{

namespace
{
uint32_t gDirectCount = 0; // written once at library start, read afterwards

int64_t compareEntries (const void* a, const void* b)
{
    uint32_t x = static_cast<const CharInfo*> (a)->codePoint, y = static_cast<const CharInfo*> (b)->codePoint;
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

TextSource::TextSource (const Writer& buffer, int32_t encoding)
    : TextReader (buffer.data(),
                  buffer.writePosition() / (encoding == kTextUtf16   ? 2
                                            : encoding == kTextUtf32 ? 4
                                                                     : 1),
                  uint32_t (encoding))
{
}

void unicodeInit()
{
    uint32_t n = 0;
    while (n < kCharTableSize && kCharTable[n].codePoint == n)
        ++n;
    __atomic_store_n (&gDirectCount, n, __ATOMIC_RELEASE);
}

uint32_t unicodeDirectCount() { return __atomic_load_n (&gDirectCount, __ATOMIC_ACQUIRE); }

CharInfo charInfo (uint32_t cp)
{
    if (cp < unicodeDirectCount())
        return kCharTable[cp];
    CharInfo key { cp, cp, cp, 0 };
    int64_t index = -1;
    auto* found = static_cast<const CharInfo*> (bsearch (&key, kCharTable, kCharTableSize, sizeof (CharInfo), compareEntries, &index));
    return found ? *found : key;
}

bool isCasedLetter (uint32_t cp)
{
    uint32_t c = charInfo (cp).category;
    return c >= 1 && c <= 3;
}

bool isLowerCase (uint32_t cp) { return charInfo (cp).category == 2; }

bool isUpperOrTitleCase (uint32_t cp)
{
    uint32_t c = charInfo (cp).category;
    return c == 1 || c == 3;
}

uint32_t toUpperCase (uint32_t cp) { return charInfo (cp).upper; }
uint32_t toLowerCase (uint32_t cp) { return charInfo (cp).lower; }

} // namespace Core
