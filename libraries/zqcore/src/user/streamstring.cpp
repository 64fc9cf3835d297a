/*
 * Reads a string stored as a 32-bit length followed by its bytes, and leaves the target empty when
 * the length exceeds the remaining data or memory runs out.
 */
#include "zqcore/corestream.h"
#include "zqcore/qvstring.h"

Reader& Reader::readString (QVString* string)
{
    uint32_t length = 0;
    readInt (&length);
    if (length > remaining())
    {
        string->assign ("");
        return *this;
    }
    auto* text = static_cast<char*> (Core::memAlloc (uint64_t (length) + 1));
    if (!text)
    {
        string->assign ("");
        return *this;
    }
    read (text, length);
    text[length] = 0;
    string->assign (text); // ends at the first NUL
    Core::memFree (text);
    return *this;
}
