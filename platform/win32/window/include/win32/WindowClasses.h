#pragma once
// Models of the standard control classes ("BUTTON", "EDIT", "STATIC", "COMBOBOX", "msctls_progress32",
// "msctls_trackbar32", "SysTabControl32") that keep state only, the fixed window frame, fonts, bitmaps
// and cursors as handles, and drawing calls that are recorded instead of drawn.
#include "win32/Window.h"

#include <string>
#include <vector>

namespace win32
{
// Buttons.
constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_RADIOBUTTON = 4, BS_GROUPBOX = 7;
constexpr UINT BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_CLICK = 0xF5;
constexpr WPARAM BST_UNCHECKED = 0, BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;
// Statics.
constexpr DWORD SS_OWNERDRAW = 0x0D, SS_BITMAP = 0x0E, SS_CENTERIMAGE = 0x200;
constexpr UINT STM_SETIMAGE = 0x172, STM_GETIMAGE = 0x173, IMAGE_BITMAP = 0;
// Combo boxes.
constexpr DWORD CBS_DROPDOWNLIST = 3, CBS_OWNERDRAWFIXED = 0x10, CBS_HASSTRINGS = 0x200;
constexpr UINT CB_GETLBTEXT = 0x148, CB_GETLBTEXTLEN = 0x149, CB_ADDSTRING = 0x143, CB_GETCOUNT = 0x146, CB_GETCURSEL = 0x147,
               CB_RESETCONTENT = 0x14B, CB_SETCURSEL = 0x14E, CB_GETITEMDATA = 0x150, CB_SETITEMDATA = 0x151;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
// Progress bars.
constexpr DWORD PBS_SMOOTH = 1;
constexpr UINT PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_GETRANGE = WM_USER + 7, PBM_GETPOS = WM_USER + 8;
// Sliders (ranges and positions are 32-bit signed; TBM_SETRANGE packs two signed 16-bit words).
constexpr DWORD TBS_AUTOTICKS = 1, TBS_VERT = 2, TBS_BOTH = 8, TBS_REVERSED = 0x200;
constexpr UINT TBM_GETPOS = WM_USER, TBM_GETRANGEMIN = WM_USER + 1, TBM_GETRANGEMAX = WM_USER + 2, TBM_SETPOS = WM_USER + 5,
               TBM_SETRANGE = WM_USER + 6, TBM_SETTICFREQ = WM_USER + 20;
constexpr WORD SB_ENDSCROLL = 8;
// Tab controls.
constexpr UINT TCM_GETITEMCOUNT = 0x1304, TCM_GETITEMA = 0x1305, TCM_INSERTITEMA = 0x1307, TCM_DELETEITEM = 0x1308, TCM_GETCURSEL = 0x130B,
               TCM_SETCURSEL = 0x130C, TCM_ADJUSTRECT = 0x1328;
constexpr UINT TCIF_TEXT = 1, TCIF_PARAM = 8;
constexpr UINT TCN_SELCHANGE = UINT (-551), TCN_SELCHANGING = UINT (-552);
// The display area inside a tab control: below the tabs, inside the border.
constexpr int kTabHeader = 24, kTabBorder = 4;
struct TCITEMA
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
struct NMHDR
{
    HWND hwndFrom;
    std::uintptr_t idFrom;
    UINT code;
};

// Owner drawing.
struct HDCTag;
using HDC = HDCTag*;
constexpr UINT ODT_COMBOBOX = 3, ODT_STATIC = 5;
struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    std::uintptr_t itemData;
};

// Common controls: a structure size of 8 is required.
struct INITCOMMONCONTROLSEX
{
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_TAB_CLASSES = 0x8, ICC_USEREX_CLASSES = 0x200;
BOOL InitCommonControlsEx (const INITCOMMONCONTROLSEX* init);

// The default procedure of dialog classes.
LRESULT DefDlgProcA (HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A window rectangle from a client rectangle: the fixed frame of Window.h for any style.
BOOL AdjustWindowRectEx (RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// Brushes, fonts and bitmaps are handles; DeleteObject ends them.
constexpr int COLOR_BTNFACE = 15;
constexpr int FW_NORMAL = 400, FW_BOLD = 700;
constexpr DWORD DEFAULT_CHARSET = 1, OUT_TT_PRECIS = 4, CLIP_DEFAULT_PRECIS = 0, ANTIALIASED_QUALITY = 4, DEFAULT_PITCH = 0;
HFONT CreateFontA (int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                   DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
struct FontInfo
{
    int height = 0;
    int weight = 0;
    DWORD charSet = 0;
    DWORD outPrecision = 0;
    DWORD quality = 0;
    std::string face;
};
bool fontInfo (HFONT font, FontInfo* out);

struct BITMAP
{
    LONG bmType, bmWidth, bmHeight, bmWidthBytes;
    WORD bmPlanes, bmBitsPixel;
    void* bmBits;
};
// Bitmap resources a module offers by name (set up by the program or a test).
void addBitmapResource (HINSTANCE instance, const char* name, int width, int height);
HBITMAP LoadBitmapA (HINSTANCE instance, const char* name);
int GetObjectA (HGDIOBJ object, int size, void* out);
BOOL DeleteObject (HGDIOBJ object);
int liveGdiObjects();

// Cursors: the predefined ones by id (MAKEINTRESOURCE).
constexpr std::uintptr_t IDC_ARROW = 32512, IDC_WAIT = 32514, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
                         IDC_SIZENS = 32645;
inline const char* MAKEINTRESOURCEA (std::uintptr_t id) { return reinterpret_cast<const char*> (id); }
HCURSOR LoadCursorA (HINSTANCE instance, const char* name);
HCURSOR SetCursor (HCURSOR cursor);
HCURSOR GetCursor();
std::uintptr_t cursorId (HCURSOR cursor); // the IDC_ value, 0 for none

// Drawing contexts; every call is recorded as one line ("BitBlt 0 0 64 32", ...).
HDC GetDC (HWND window);
int ReleaseDC (HWND window, HDC dc);
HDC CreateCompatibleDC (HDC dc);
BOOL DeleteDC (HDC dc);
HGDIOBJ SelectObject (HDC dc, HGDIOBJ object);
constexpr DWORD SRCCOPY = 0x00CC0020;
BOOL BitBlt (HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
std::vector<std::string> recordedDrawCalls();
void clearRecordedDrawCalls();

// Message boxes (MessageBoxA itself is in Module.h).
constexpr unsigned MB_OKCANCEL = 1, MB_ICONERROR = 0x10, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
} // namespace win32
