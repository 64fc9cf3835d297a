// A small widget layer over plain Win32 windows: a modal dialog, tab pages, helpers that create the
// standard controls in them, a logic-only scroll model and a message box helper. Everything runs on
// the thread that owns the windows.
#pragma once

#include "zqcore/qvstring.h"

#include "win32/Window.h"
#include "win32/WindowClasses.h"

struct QVRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Adds (dx, dy) to the origin of new controls for its lifetime (unless started inactive); scopes nest.
class QVLayoutOffset
{
public:
    QVLayoutOffset (int32_t dx, int32_t dy, bool startInactive = false);
    ~QVLayoutOffset() { end(); }
    QVLayoutOffset (const QVLayoutOffset&) = delete;
    QVLayoutOffset& operator= (const QVLayoutOffset&) = delete;
    void begin();
    void end();

private:
    int32_t mDx, mDy;
    bool mActive = false;
};

// Control ids: the low 16 bits tell the window procedures what a control is.
enum QVControlKind : int32_t
{
    kQVPlain = 0, // edit, picture, progress bar, static text
    kQVCheckBox = 1,
    kQVRadio = 2, // also group boxes
    kQVPushButton = 3,
    kQVComboBox = 4,
    kQVTabControl = 5,
    kQVSlider = 6,
};
constexpr int32_t kQVDefaultButton = 1 << 16;  // ends a modal dialog with 1
constexpr int32_t kQVCancelButton = 1 << 17;   // ends it with 2
constexpr int32_t kQVSliderTracking = 1 << 16; // reports every movement

// Called for WM_DRAWITEM of owner-drawn combo boxes and statics; true when it drew.
using QVDrawCallback = bool (*) (const win32::DRAWITEMSTRUCT* item);

class QVControl
{
public:
    QVControl() = default;
    QVControl (const QVControl&) = delete;
    QVControl& operator= (const QVControl&) = delete;

    virtual bool onClose() { return false; }
    virtual void onCheckBox (win32::HWND) {}
    virtual void onRadioButton (win32::HWND) {}
    virtual void onComboBox (win32::HWND) {}
    virtual int32_t onCommand (int32_t id, win32::HWND control);
    virtual void endModal (int32_t) {}
    virtual void onShow (bool) {}
    virtual void onKey (int32_t, bool, bool, bool) {}
    virtual ~QVControl() = default;

    // Once per process before the first window; later calls return the first answer.
    static bool initToolkit (win32::HINSTANCE module, win32::HFONT font);
    static const char* dialogClassName();
    static const char* pageClassName();
    static win32::HFONT toolkitFont();

    win32::HWND window() const { return mHwnd; }

    // Controls inside this window; the rectangle is offset by the layout origin.
    win32::HWND createButton (const char* text, const QVRect& rect, bool isDefault, bool isCancel);
    win32::HWND createCheckBox (const char* text, const QVRect& rect);
    win32::HWND createEdit (const char* text, const QVRect& rect);
    win32::HWND createGroupBox (const char* text, const QVRect& rect);
    win32::HWND createBitmap (const char* name, const QVRect& rect);
    win32::HWND createComboBox (const QVRect& rect, QVDrawCallback draw);
    win32::HWND createProgressBar (const QVRect& rect, int32_t minimum, int32_t maximum);
    win32::HWND createRadioButton (const char* text, const QVRect& rect);
    win32::HWND createSlider (const QVRect& rect, int32_t minimum, int32_t maximum, bool track, int32_t tickFrequency);
    win32::HWND createStatic (const char* text, const QVRect& rect, QVDrawCallback draw);
    win32::HWND createTabControl (const QVRect& rect);

    // Combo boxes.
    static int32_t comboAdd (win32::HWND combo, const char* text);
    static int32_t comboAdd (win32::HWND combo, const char* text, intptr_t data);
    static void comboReset (win32::HWND combo);
    static int32_t comboCount (win32::HWND combo);
    static int32_t comboSelection (win32::HWND combo);
    static void comboSetSelection (win32::HWND combo, int32_t index);
    static intptr_t comboData (win32::HWND combo, int32_t index);
    static void comboSetData (win32::HWND combo, int32_t index, intptr_t data);
    static bool comboSelectData (win32::HWND combo, intptr_t data);
    static intptr_t comboSelectedData (win32::HWND combo, intptr_t fallback);
    // Buttons, progress bars, sliders.
    static bool isChecked (win32::HWND button);
    static void setChecked (win32::HWND button, bool checked);
    static void setProgress (win32::HWND bar, int32_t position, bool post = false);
    static int32_t progress (win32::HWND bar);
    static void setSliderPosition (win32::HWND slider, int32_t value);
    static int32_t sliderPosition (win32::HWND slider);
    // Windows.
    static void destroy (win32::HWND window);
    static void enable (win32::HWND window, bool enabled);
    static bool isEnabled (win32::HWND window);
    static QVString text (win32::HWND window);
    static void setText (win32::HWND window, const char* text);
    static bool isVisible (win32::HWND window);
    void invalidate (const QVRect* rect, bool erase);
    void restoreToTop();
    void postUserMessage (uint32_t code, win32::WPARAM first, win32::LPARAM second);
    win32::LRESULT sendUserMessage (uint32_t code, win32::WPARAM first, win32::LPARAM second);

protected:
    win32::HWND createControl (const char* className, const char* text, win32::DWORD style, win32::DWORD exStyle, QVRect rect, int32_t id);
    win32::HWND mHwnd = nullptr;

    friend class QVTabPane;
};

class QVModalDialog : public QVControl
{
public:
    // parent: the owner when it is a window, else the foreground window; the value −1 means no owner.
    QVModalDialog (win32::HWND parent, const char* title, const QVRect& rect, bool withSystemMenu);
    ~QVModalDialog() override;

    void endModal (int32_t result) override
    {
        mResult = result;
        mDone = true;
    }
    void onKey (int32_t, bool, bool, bool) override {}
    virtual win32::LRESULT onUserMessage (uint32_t, win32::WPARAM, win32::LPARAM) { return 0; }
    // Slot 10: the dialog itself, for callers that hold it through the table only.
    virtual QVModalDialog* self() { return this; }

    // 1 for a default button, 2 for a cancel button, −1 for a close or quit, 0 without a window.
    int32_t runModal();
    void setCursor (int32_t kind);
    void setBackground (const char* resourceName);

    win32::HWND owner() const { return mOwner; }
    int32_t cursorKind() const { return mCursorKind; }
    win32::HBITMAP background() const { return mBackground; }

    static win32::LRESULT dialogProc (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

private:
    int32_t mCursorKind = 0;
    win32::HWND mOwner = nullptr;
    int32_t mResult = 0;
    bool mDone = false;
    win32::HBITMAP mBackground = nullptr;
};

// A page of a tab control; its window's destruction deletes it.
class QVTabPane : public QVControl
{
public:
    QVTabPane (win32::HWND tabControl, const char* title);

    static QVTabPane* currentPage (win32::HWND tabControl);
    static QVTabPane* pageAt (win32::HWND tabControl, int32_t index);
    // Removes the page's tab and destroys its window (which deletes the page).
    static bool removePage (win32::HWND tabControl, QVTabPane* page);
    static void selectPage (win32::HWND tabControl, int32_t index);
    static void showPage (QVTabPane* page, bool visible);

    static win32::LRESULT pageProc (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
};

// A scroll model without a window. The largest reachable position is maximum − page + 1.
class XScrollBar : public QVControl
{
public:
    XScrollBar() = default;
    ~XScrollBar() override = default;

    // Slots 9 to 12 after the destructor; the model answers no query and ignores the action.
    virtual bool reservedQuery1() { return false; }
    virtual bool reservedQuery2() { return false; }
    virtual bool reservedQuery3() { return false; }
    virtual void reservedAction() {}

    void setRange (int32_t minimum, int32_t maximum, int32_t position, int32_t page);
    void scroll (bool up, bool byPage);
    int32_t position() const { return mPosition; }
    int32_t page() const { return mPage; }
    int32_t minimum() const { return mMinimum; }
    int32_t maximum() const { return mMaximum; }

private:
    uint8_t mFlags = 0;
    int32_t mMinimum = 0, mMaximum = 0, mPosition = 0, mPage = 0;
    int32_t mReserved[2] = { 0, 0 };
};

class QVMessageBox
{
public:
    enum Kind : int32_t
    {
        kInformation = 0,
        kWarning = 1,
        kError = 2,
    };
    QVMessageBox() : mText ("QVMessageBox"), mCaption ("Message") {}
    QVMessageBox (int32_t kind, const char* text, const char* caption) : mText (text), mCaption (caption), mKind (kind) {}
    virtual ~QVMessageBox() = default;

    // A system message box without owner; the answer is not returned.
    void show (bool okAndCancel);
    void error (const char* text);
    void info (const char* text);
    void warning (const char* text);
    void message (int32_t kind, const char* text, const char* caption, bool okAndCancel = false);

private:
    QVString mText;
    QVString mCaption;
    int32_t mKind = kInformation;
};
