#include "zqcore/qvwidgets.h"

#include <cstdio>
#include <cstring>

using namespace win32;

namespace
{
// Process-wide toolkit state, touched only by the thread that owns the windows.
HINSTANCE gModule = nullptr;
bool gToolkitStarted = false;
bool gCommonControls = false;
char gDialogClass[64] = "";
char gPageClass[64] = "";
HFONT gFont = nullptr;
WNDPROC gComboProc = nullptr;
int32_t gOriginX = 0, gOriginY = 0;

constexpr int32_t kindOf (LONG_PTR id) { return int32_t (id & 0xFFFF); }

LRESULT comboSubclass (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == WPARAM (VK_ESCAPE))
    {
        HWND parent = GetParent (window);
        if (parent)
            CallWindowProcA (reinterpret_cast<WNDPROC> (GetWindowLongPtrA (parent, GWLP_WNDPROC)), parent, message, wParam, lParam);
    }
    return CallWindowProcA (gComboProc, window, message, wParam, lParam);
}

QVControl* objectOf (HWND window) { return reinterpret_cast<QVControl*> (GetWindowLongPtrA (window, GWLP_USERDATA)); }

// WM_COMMAND, WM_HSCROLL, WM_VSCROLL and WM_NOTIFY as both window procedures handle them.
bool controlMessage (QVControl* self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message)
    {
        case WM_COMMAND:
        {
            auto control = reinterpret_cast<HWND> (lParam);
            if (!control)
                return false;
            auto id = int32_t (GetWindowLongPtrA (control, GWLP_ID));
            switch (kindOf (id))
            {
                case kQVPushButton:
                    self->onCommand (id, control);
                    if (id & kQVCancelButton)
                        self->endModal (2);
                    else if (id & kQVDefaultButton)
                        self->endModal (1);
                    return true;
                case kQVComboBox:
                    if (HIWORD (wParam) == CBN_SELCHANGE)
                        self->onCommand (id, control);
                    return true;
                case kQVCheckBox:
                case kQVRadio: self->onCommand (id, control); return true;
                default: return false;
            }
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
        {
            auto slider = reinterpret_cast<HWND> (lParam);
            if (!slider)
                return false;
            auto id = int32_t (GetWindowLongPtrA (slider, GWLP_ID));
            if (kindOf (id) != kQVSlider)
                return false;
            WORD code = LOWORD (wParam);
            if (id & kQVSliderTracking)
            {
                if (code <= 7)
                    self->onCommand (id, slider);
                return code <= SB_ENDSCROLL;
            }
            if (code == SB_ENDSCROLL)
            {
                self->onCommand (id, slider);
                return true;
            }
            return false;
        }
        case WM_NOTIFY:
        {
            auto* header = reinterpret_cast<const NMHDR*> (lParam);
            if (!header || !header->hwndFrom || kindOf (GetWindowLongPtrA (header->hwndFrom, GWLP_ID)) != kQVTabControl)
                return false;
            if (header->code == TCN_SELCHANGING)
                QVTabPane::showPage (QVTabPane::currentPage (header->hwndFrom), false);
            else if (header->code == TCN_SELCHANGE)
                QVTabPane::showPage (QVTabPane::currentPage (header->hwndFrom), true);
            else
                return false;
            return true;
        }
        default: return false;
    }
}
} // namespace

// Layout ---------------------------------------------------------------------------------------------

QVLayoutOffset::QVLayoutOffset (int32_t dx, int32_t dy, bool startInactive) : mDx (dx), mDy (dy)
{
    if (!startInactive)
        begin();
}

void QVLayoutOffset::begin()
{
    if (mActive)
        return;
    gOriginX += mDx;
    gOriginY += mDy;
    mActive = true;
}

void QVLayoutOffset::end()
{
    if (!mActive)
        return;
    gOriginX -= mDx;
    gOriginY -= mDy;
    mActive = false;
}

// Toolkit --------------------------------------------------------------------------------------------

bool QVControl::initToolkit (HINSTANCE module, HFONT font)
{
    if (gToolkitStarted)
        return gCommonControls;
    gToolkitStarted = true;
    gModule = module;
    std::snprintf (gDialogClass, sizeof gDialogClass, "QVModalDialog_%p", static_cast<void*> (module));
    std::snprintf (gPageClass, sizeof gPageClass, "QVTabPaneClass_%p", static_cast<void*> (module));
    INITCOMMONCONTROLSEX init { sizeof (INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_USEREX_CLASSES };
    gCommonControls = InitCommonControlsEx (&init) != FALSE_;

    auto* face = reinterpret_cast<HBRUSH> (std::uintptr_t (COLOR_BTNFACE + 1));
    WNDCLASSA dialog {};
    dialog.style = CS_OWNDC;
    dialog.lpfnWndProc = QVModalDialog::dialogProc;
    dialog.cbWndExtra = 30;
    dialog.hInstance = module;
    dialog.hbrBackground = face;
    dialog.lpszClassName = gDialogClass;
    RegisterClassA (&dialog);
    WNDCLASSA page {};
    page.style = CS_PARENTDC;
    page.lpfnWndProc = QVTabPane::pageProc;
    page.hInstance = module;
    page.hbrBackground = face;
    page.lpszClassName = gPageClass;
    RegisterClassA (&page);

    gFont = font ? font
                 : CreateFontA (-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                DEFAULT_PITCH, "Arial");
    return gCommonControls;
}

const char* QVControl::dialogClassName() { return gDialogClass; }
const char* QVControl::pageClassName() { return gPageClass; }
HFONT QVControl::toolkitFont() { return gFont; }

int32_t QVControl::onCommand (int32_t id, HWND control)
{
    switch (id)
    {
        case kQVCheckBox: onCheckBox (control); break;
        case kQVRadio: onRadioButton (control); break;
        case kQVComboBox: onComboBox (control); break;
        default: break;
    }
    return id;
}

// Creation -------------------------------------------------------------------------------------------

HWND QVControl::createControl (const char* className, const char* text, DWORD style, DWORD exStyle, QVRect rect, int32_t id)
{
    HWND w = CreateWindowExA (exStyle, className, text, style, rect.x + gOriginX, rect.y + gOriginY, rect.width, rect.height, mHwnd,
                              reinterpret_cast<HMENU> (std::uintptr_t (uint32_t (id))), gModule, nullptr);
    if (w)
        SendMessageA (w, WM_SETFONT, reinterpret_cast<WPARAM> (gFont), 0);
    return w;
}

namespace
{
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}

HWND QVControl::createButton (const char* text, const QVRect& rect, bool isDefault, bool isCancel)
{
    int32_t id = kQVPushButton | (isDefault ? kQVDefaultButton : 0) | (isCancel ? kQVCancelButton : 0);
    return createControl ("BUTTON", text, kChild | (isDefault ? BS_DEFPUSHBUTTON : 0), 0, rect, id);
}

HWND QVControl::createCheckBox (const char* text, const QVRect& rect)
{
    return createControl ("BUTTON", text, kChild | BS_CHECKBOX, 0, rect, kQVCheckBox);
}
HWND QVControl::createEdit (const char* text, const QVRect& rect)
{
    return createControl ("EDIT", text, kChild | WS_BORDER, 0, rect, kQVPlain);
}
HWND QVControl::createGroupBox (const char* text, const QVRect& rect)
{
    return createControl ("BUTTON", text, kChild | BS_GROUPBOX, 0, rect, kQVRadio);
}
HWND QVControl::createRadioButton (const char* text, const QVRect& rect)
{
    return createControl ("BUTTON", text, kChild | BS_RADIOBUTTON, 0, rect, kQVRadio);
}

HWND QVControl::createBitmap (const char* name, const QVRect& rect)
{
    return createControl ("STATIC", name, WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE | SS_BITMAP, 0, rect, kQVPlain);
}

HWND QVControl::createComboBox (const QVRect& rect, QVDrawCallback draw)
{
    QVRect r = rect;
    r.height += 200; // room for the list
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
    if (draw)
        style |= CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    HWND w = createControl ("COMBOBOX", "cbx", style, 0, r, kQVComboBox);
    if (!w)
        return nullptr;
    if (draw)
        SetWindowLongPtrA (w, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (draw));
    auto previous = reinterpret_cast<WNDPROC> (SetWindowLongPtrA (w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (comboSubclass)));
    if (!gComboProc)
        gComboProc = previous;
    return w;
}

HWND QVControl::createProgressBar (const QVRect& rect, int32_t minimum, int32_t maximum)
{
    HWND w = createControl ("msctls_progress32", "progress", kChild | PBS_SMOOTH, 0, rect, kQVPlain);
    if (w)
        SendMessageA (w, PBM_SETRANGE, 0, MAKELPARAM (minimum, maximum));
    return w;
}

HWND QVControl::createSlider (const QVRect& rect, int32_t minimum, int32_t maximum, bool track, int32_t tickFrequency)
{
    DWORD style = kChild | TBS_REVERSED | TBS_BOTH | TBS_AUTOTICKS;
    if (rect.height > rect.width)
        style |= TBS_VERT;
    HWND w = createControl ("msctls_trackbar32", "slider", style, 0, rect, kQVSlider | (track ? kQVSliderTracking : 0));
    if (!w)
        return nullptr;
    // Stored negated, so that the reversed slider reads the right way round.
    SendMessageA (w, TBM_SETRANGE, TRUE_, MAKELPARAM (-maximum, -minimum));
    SendMessageA (w, TBM_SETTICFREQ, WPARAM (tickFrequency), 0);
    return w;
}

HWND QVControl::createStatic (const char* text, const QVRect& rect, QVDrawCallback draw)
{
    HWND w = createControl ("STATIC", text, WS_CHILD | WS_VISIBLE | (draw ? SS_OWNERDRAW : 0), 0, rect, kQVPlain);
    if (w && draw)
        SetWindowLongPtrA (w, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (draw));
    return w;
}

HWND QVControl::createTabControl (const QVRect& rect)
{
    return createControl ("SysTabControl32", "WC_TABCONTROL", kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTEXTHELP, rect,
                          kQVTabControl);
}

// Helpers --------------------------------------------------------------------------------------------

int32_t QVControl::comboAdd (HWND combo, const char* text)
{
    return int32_t (SendMessageA (combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM> (text)));
}

int32_t QVControl::comboAdd (HWND combo, const char* text, intptr_t data)
{
    int32_t index = comboAdd (combo, text);
    if (index >= 0)
        comboSetData (combo, index, data);
    return index;
}

void QVControl::comboReset (HWND combo) { SendMessageA (combo, CB_RESETCONTENT, 0, 0); }
int32_t QVControl::comboCount (HWND combo) { return int32_t (SendMessageA (combo, CB_GETCOUNT, 0, 0)); }
int32_t QVControl::comboSelection (HWND combo) { return IsWindow (combo) ? int32_t (SendMessageA (combo, CB_GETCURSEL, 0, 0)) : -1; }
void QVControl::comboSetSelection (HWND combo, int32_t index) { SendMessageA (combo, CB_SETCURSEL, WPARAM (index), 0); }
intptr_t QVControl::comboData (HWND combo, int32_t index) { return SendMessageA (combo, CB_GETITEMDATA, WPARAM (index), 0); }
void QVControl::comboSetData (HWND combo, int32_t index, intptr_t data) { SendMessageA (combo, CB_SETITEMDATA, WPARAM (index), data); }

bool QVControl::comboSelectData (HWND combo, intptr_t data)
{
    int32_t n = comboCount (combo);
    for (int32_t i = 0; i < n; ++i)
        if (comboData (combo, i) == data)
        {
            comboSetSelection (combo, i);
            return true;
        }
    return false;
}

intptr_t QVControl::comboSelectedData (HWND combo, intptr_t fallback)
{
    int32_t i = comboSelection (combo);
    return i < 0 ? fallback : comboData (combo, i);
}

bool QVControl::isChecked (HWND button) { return SendMessageA (button, BM_GETCHECK, 0, 0) == LRESULT (BST_CHECKED); }

void QVControl::setChecked (HWND button, bool checked)
{
    if (button)
        SendMessageA (button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void QVControl::setProgress (HWND bar, int32_t position, bool post)
{
    if (post)
        PostMessageA (bar, PBM_SETPOS, WPARAM (position), 0);
    else
        SendMessageA (bar, PBM_SETPOS, WPARAM (position), 0);
}

int32_t QVControl::progress (HWND bar) { return int32_t (SendMessageA (bar, PBM_GETPOS, 0, 0)); }
void QVControl::setSliderPosition (HWND slider, int32_t value) { SendMessageA (slider, TBM_SETPOS, TRUE_, -value); }
int32_t QVControl::sliderPosition (HWND slider) { return -int32_t (SendMessageA (slider, TBM_GETPOS, 0, 0)); }

void QVControl::destroy (HWND window)
{
    if (window)
        DestroyWindow (window);
}

void QVControl::enable (HWND window, bool enabled)
{
    if (window)
        EnableWindow (window, enabled ? TRUE_ : FALSE_);
}

bool QVControl::isEnabled (HWND window) { return window && IsWindowEnabled (window); }

QVString QVControl::text (HWND window)
{
    QVString s;
    int n = window ? GetWindowTextLengthA (window) : 0;
    if (n <= 0)
        return s;
    s.setLength (n);
    if (GetWindowTextA (window, s.getBuffer(), n + 1) <= 0)
        s.assign ("");
    return s;
}

void QVControl::setText (HWND window, const char* text) { SetWindowTextA (window, text ? text : ""); }
bool QVControl::isVisible (HWND window) { return window && IsWindowVisible (window); }

void QVControl::invalidate (const QVRect* rect, bool erase)
{
    if (!rect)
    {
        InvalidateRect (mHwnd, nullptr, erase ? TRUE_ : FALSE_);
        return;
    }
    RECT r { rect->x, rect->y, rect->x + rect->width, rect->y + rect->height };
    InvalidateRect (mHwnd, &r, erase ? TRUE_ : FALSE_);
}

void QVControl::restoreToTop()
{
    ShowWindow (mHwnd, SW_SHOWNORMAL);
    BringWindowToTop (mHwnd);
    SetForegroundWindow (mHwnd);
}

void QVControl::postUserMessage (uint32_t code, WPARAM first, LPARAM second) { PostMessageA (mHwnd, WM_USER + code, first, second); }
LRESULT QVControl::sendUserMessage (uint32_t code, WPARAM first, LPARAM second)
{
    return SendMessageA (mHwnd, WM_USER + code, first, second);
}

// Dialog ---------------------------------------------------------------------------------------------

QVModalDialog::QVModalDialog (HWND parent, const char* title, const QVRect& rect, bool withSystemMenu)
{
    if (IsWindow (parent))
        mOwner = parent;
    else if (parent != reinterpret_cast<HWND> (intptr_t (-1)))
        mOwner = GetForegroundWindow();
    DWORD exStyle = withSystemMenu ? (WS_EX_TOOLWINDOW | WS_EX_NOPARENTNOTIFY) : WS_EX_NOPARENTNOTIFY;
    DWORD style = withSystemMenu ? WS_SYSMENU : 0;
    mHwnd =
        CreateWindowExA (exStyle, gDialogClass, title, style, rect.x, rect.y, rect.width, rect.height, mOwner, nullptr, gModule, nullptr);
    if (!mHwnd)
        return;
    SetWindowLongPtrA (mHwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (static_cast<QVControl*> (this)));
    RECT outer { 0, 0, rect.width, rect.height };
    AdjustWindowRectEx (&outer, style, FALSE_, exStyle);
    int32_t growX = (outer.right - outer.left) - rect.width, growY = (outer.bottom - outer.top) - rect.height;
    int32_t x = rect.x - growX, y = rect.y - growY;
    MoveWindow (mHwnd, x < 0 ? 0 : x, y < 0 ? 0 : y, rect.width + growX, rect.height + growY, TRUE_);
}

QVModalDialog::~QVModalDialog()
{
    if (mBackground)
        DeleteObject (mBackground);
    if (mHwnd)
    {
        SetWindowLongPtrA (mHwnd, GWLP_USERDATA, 0); // no calls into a half-destroyed object
        DestroyWindow (mHwnd);
    }
}

int32_t QVModalDialog::runModal()
{
    SetCursor (LoadCursorA (nullptr, MAKEINTRESOURCEA (IDC_ARROW)));
    if (!mHwnd)
        return 0;
    if (mOwner)
        EnableWindow (mOwner, FALSE_);
    ShowWindow (mHwnd, SW_SHOW);
    mDone = false;
    MSG msg {};
    while (!mDone)
    {
        BOOL got = GetMessageA (&msg, nullptr, 0, 0);
        if (got == 0 || got == -1)
        {
            mResult = -1;
            if (got == 0)
                PostQuitMessage (int (msg.wParam)); // the caller's own loop must see the quit too
            break;
        }
        TranslateMessage (&msg);
        DispatchMessageA (&msg);
    }
    if (IsWindow (mHwnd))
        ShowWindow (mHwnd, SW_HIDE);
    if (mOwner)
        EnableWindow (mOwner, TRUE_);
    while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        { // left for the caller's own loop
            PostQuitMessage (int (msg.wParam));
            break;
        }
        TranslateMessage (&msg);
        DispatchMessageA (&msg);
    }
    return mResult;
}

void QVModalDialog::setCursor (int32_t kind)
{
    static const std::uintptr_t kCursors[] = { 0,          IDC_ARROW,    IDC_WAIT,   IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                                               IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE };
    mCursorKind = kind;
    if (kind < 0 || kind > 10)
        return;
    SetCursor (kind == 0 ? nullptr : LoadCursorA (nullptr, MAKEINTRESOURCEA (kCursors[kind])));
}

void QVModalDialog::setBackground (const char* resourceName)
{
    if (mBackground)
        DeleteObject (mBackground);
    mBackground = LoadBitmapA (gModule, resourceName);
}

LRESULT QVModalDialog::dialogProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<QVModalDialog*> (objectOf (window));
    if (!self)
        return DefDlgProcA (window, message, wParam, lParam);
    if (message >= WM_USER)
        return self->onUserMessage (message - WM_USER, wParam, lParam);
    LRESULT result = 0;
    switch (message)
    {
        case WM_KEYDOWN:
            self->onKey (int32_t (wParam), GetKeyState (VK_SHIFT) < 0, GetKeyState (VK_CONTROL) < 0, GetKeyState (VK_MENU) < 0);
            return 0;
        case WM_CLOSE:
            if (!self->onClose())
                self->endModal (-1);
            return 0;
        case WM_ERASEBKGND:
        {
            BITMAP size {};
            if (!self->mBackground || !GetObjectA (self->mBackground, sizeof size, &size))
                break;
            auto dc = reinterpret_cast<HDC> (wParam);
            HDC memory = CreateCompatibleDC (dc);
            HGDIOBJ old = SelectObject (memory, self->mBackground);
            BitBlt (dc, 0, 0, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject (memory, old);
            DeleteDC (memory);
            return 1;
        }
        case WM_DRAWITEM:
        {
            auto* item = reinterpret_cast<const DRAWITEMSTRUCT*> (lParam);
            if (!item || !item->hwndItem)
                break;
            auto draw = reinterpret_cast<QVDrawCallback> (GetWindowLongPtrA (item->hwndItem, GWLP_USERDATA));
            if (draw && draw (item))
                return 1;
            break;
        }
        default:
            if (controlMessage (self, message, wParam, lParam, &result))
                return result;
            break;
    }
    return DefDlgProcA (window, message, wParam, lParam);
}

// Tab pages ------------------------------------------------------------------------------------------

QVTabPane::QVTabPane (HWND tabControl, const char* title)
{
    auto count = int32_t (SendMessageA (tabControl, TCM_GETITEMCOUNT, 0, 0));
    TCITEMA item {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*> (title ? title : "");
    item.lParam = reinterpret_cast<LPARAM> (static_cast<QVControl*> (this));
    SendMessageA (tabControl, TCM_INSERTITEMA, WPARAM (count), reinterpret_cast<LPARAM> (&item));
    RECT area {};
    GetClientRect (tabControl, &area);
    SendMessageA (tabControl, TCM_ADJUSTRECT, FALSE_, reinterpret_cast<LPARAM> (&area));
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (count == 0 ? WS_VISIBLE : 0);
    mHwnd = CreateWindowExA (0, gPageClass, title, style, area.left, area.top, area.right - area.left, area.bottom - area.top, tabControl,
                             nullptr, gModule, nullptr);
    if (mHwnd)
        SetWindowLongPtrA (mHwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (static_cast<QVControl*> (this)));
}

QVTabPane* QVTabPane::pageAt (HWND tabControl, int32_t index)
{
    TCITEMA item {};
    item.mask = TCIF_PARAM;
    if (!SendMessageA (tabControl, TCM_GETITEMA, WPARAM (index), reinterpret_cast<LPARAM> (&item)))
        return nullptr;
    return static_cast<QVTabPane*> (reinterpret_cast<QVControl*> (item.lParam));
}

QVTabPane* QVTabPane::currentPage (HWND tabControl)
{
    auto index = int32_t (SendMessageA (tabControl, TCM_GETCURSEL, 0, 0));
    return index < 0 ? nullptr : pageAt (tabControl, index);
}

bool QVTabPane::removePage (HWND tabControl, QVTabPane* page)
{
    auto count = int32_t (SendMessageA (tabControl, TCM_GETITEMCOUNT, 0, 0));
    for (int32_t i = 0; i < count; ++i)
        if (pageAt (tabControl, i) == page)
        {
            SendMessageA (tabControl, TCM_DELETEITEM, WPARAM (i), 0);
            if (page->mHwnd)
                DestroyWindow (page->mHwnd);
            else
                delete page;
            return true;
        }
    return false;
}

void QVTabPane::showPage (QVTabPane* page, bool visible)
{
    if (!page)
        return;
    ShowWindow (page->mHwnd, visible ? SW_SHOW : SW_HIDE);
    page->onShow (visible);
}

void QVTabPane::selectPage (HWND tabControl, int32_t index)
{
    QVTabPane* next = pageAt (tabControl, index);
    if (!next)
        return;
    showPage (currentPage (tabControl), false);
    SendMessageA (tabControl, TCM_SETCURSEL, WPARAM (index), 0);
    showPage (next, true);
}

LRESULT QVTabPane::pageProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QVControl* self = objectOf (window);
    if (self && message == WM_DESTROY)
    {
        SetWindowLongPtrA (window, GWLP_USERDATA, 0);
        self->mHwnd = nullptr;
        delete self;
        return 0;
    }
    LRESULT result = 0;
    if (self && controlMessage (self, message, wParam, lParam, &result))
        return result;
    return DefWindowProcA (window, message, wParam, lParam);
}

// Scroll model ---------------------------------------------------------------------------------------

void XScrollBar::setRange (int32_t minimum, int32_t maximum, int32_t position, int32_t page)
{
    if (maximum < minimum)
        maximum = minimum;
    if (position > maximum)
        position = maximum - 1;
    if (position < minimum)
        position = minimum;
    if (int64_t (position) + page > maximum)
        page = maximum - position;
    mMinimum = minimum;
    mMaximum = maximum;
    mPosition = position;
    mPage = page;
}

void XScrollBar::scroll (bool up, bool byPage)
{
    if (!up && !byPage)
    {
        if (int64_t (mPosition) + mPage <= mMaximum)
            ++mPosition;
    }
    else if (up && !byPage)
    {
        if (mPosition > mMinimum)
            --mPosition;
    }
    else if (!up)
    {
        if (int64_t (mPosition) + mPage <= mMaximum)
            mPosition += mPage;
        if (int64_t (mPosition) > int64_t (mMaximum) - mPage + 1)
            mPosition = mMaximum - mPage + 1;
    }
    else
    {
        mPosition = int64_t (mPosition) - mPage < mMinimum ? mMinimum : mPosition - mPage;
    }
}

// Message box ----------------------------------------------------------------------------------------

void QVMessageBox::show (bool okAndCancel)
{
    unsigned icon = mKind == kError ? MB_ICONERROR : mKind == kWarning ? MB_ICONWARNING : MB_ICONINFORMATION;
    MessageBoxA (nullptr, mText.getBuffer(), mCaption.getBuffer(), icon | (okAndCancel ? MB_OKCANCEL : MB_OK));
}

void QVMessageBox::message (int32_t kind, const char* text, const char* caption, bool okAndCancel)
{
    mKind = kind;
    mText.assign (text ? text : "");
    mCaption.assign (caption ? caption : "");
    show (okAndCancel);
}

void QVMessageBox::error (const char* text) { message (kError, text, "Error"); }
void QVMessageBox::info (const char* text) { message (kInformation, text, "Info"); }
void QVMessageBox::warning (const char* text) { message (kWarning, text, "Warning"); }
