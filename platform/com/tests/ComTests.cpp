/*
 * Tests the GUID text conversion and the win32 module, lower-casing and message box functions. The
 * module test takes the running test program itself as its known module, so it depends on the
 * program's file name.
 */
#include "com/Com.h"
#include "win32/Module.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>

TEST (Guid, BracedTextBothWays)
{
    const GUID g { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x0A } };
    EXPECT_EQ (com::guidToString (g), "{8C3F2A10-4B6E-4D21-A935-5A0D3E71000A}");
    GUID parsed {};
    // Lower-case input must parse, though guidToString writes upper case only.
    ASSERT_TRUE (com::guidFromString ("{8c3f2a10-4b6e-4d21-a935-5a0d3e71000a}", parsed));
    EXPECT_EQ (parsed, g);
    EXPECT_EQ (com::guidToString (IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");

    // Each entry breaks one rule: empty, no braces, no closing brace, a digit beyond F, a plus
    // where the first dash belongs, and one character too many.
    const char* bad[] = { "",
                          "8C3F2A10-4B6E-4D21-A935-5A0D3E71000A",
                          "{8C3F2A10-4B6E-4D21-A935-5A0D3E71000A",
                          "{8C3F2A10-4B6E-4D21-A935-5A0D3E71000G}",
                          "{8C3F2A10+4B6E-4D21-A935-5A0D3E71000A}",
                          "{8C3F2A10-4B6E-4D21-A935-5A0D3E71000A}x" };
    for (const char* t : bad)
    {
        // Starts from a known value to show that a failed parse leaves the target alone.
        GUID keep = g;
        EXPECT_FALSE (com::guidFromString (t, keep)) << t;
        EXPECT_EQ (keep, g);
    }
}

TEST (Module, NamesHandlesLowerCaseAndRecordedBoxes)
{
    char path[4096];
    ASSERT_GT (win32::GetModuleFileNameA (nullptr, path, sizeof (path)), 0u);
    std::string self (path);
    std::string base = self.substr (self.rfind ('/') + 1);
    // Renaming the test program breaks this line.
    EXPECT_EQ (base, "tl_com_tests");
    // Found by file name in any case; the handle names the same file.
    std::string upper = base;
    for (char& c : upper)
        c = char (std::toupper (c));
    win32::HMODULE byName = win32::GetModuleHandleA (upper.c_str());
    ASSERT_NE (byName, nullptr);
    EXPECT_EQ (byName, win32::GetModuleHandleA (nullptr));
    win32::HMODULE byAddress = nullptr;
    // guidToString is linked into this program, so its address must lead to the program's own
    // module.
    ASSERT_TRUE (win32::GetModuleHandleExA (win32::GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                            reinterpret_cast<const char*> (&com::guidToString), &byAddress));
    EXPECT_EQ (byAddress, byName);
    EXPECT_EQ (win32::GetModuleHandleA ("no-such-module.so"), nullptr);

    // A short buffer is cut and terminated; the wide form matches.
    char small[5];
    // Five bytes hold four characters and the terminator, and the result counts only the
    // characters.
    EXPECT_EQ (win32::GetModuleFileNameA (byName, small, sizeof (small)), 4u);
    EXPECT_EQ (std::string (small), self.substr (0, 4));
    win32::WCHAR wide[4096];
    ASSERT_EQ (win32::GetModuleFileNameW (byName, wide, 4096), self.size());
    EXPECT_EQ (std::u16string (wide), std::u16string (self.begin(), self.end()));
    EXPECT_EQ (win32::GetModuleFileNameA (byName, path, 0), 0u);

    // The accented capital changes from U+00C9 to U+00E9. The multiplication sign U+00D7 lies
    // among the Latin-1 capitals but has no lower case, so it must stay.
    std::u16string text = u"TandemlinkAsioDriver_KR2_\u00C9\u00D7.SO";
    win32::CharLowerBuffW (text.data(), win32::DWORD (text.size()));
    EXPECT_EQ (text, u"tandemlinkasiodriver_kr2_\u00E9\u00D7.so");

    // The record is shared by the process, so it is emptied before the count of one is checked.
    win32::clearRecordedMessageBoxes();
    EXPECT_EQ (win32::MessageBoxA (nullptr, "Invalid DLL name", "DLLRegisterServer", win32::MB_OK), win32::IDOK);
    auto boxes = win32::recordedMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].text, "Invalid DLL name");
    EXPECT_EQ (boxes[0].caption, "DLLRegisterServer");
}
