#include "zqcore/qvwidgets.h"

#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace win32;

namespace
{
HINSTANCE testModule() { return reinterpret_cast<HINSTANCE> (std::uintptr_t (0x4000)); }

class Widgets : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (QVControl::initToolkit (testModule(), nullptr)); }
};

struct Recorder : QVModalDialog
{
    Recorder() : QVModalDialog (reinterpret_cast<HWND> (intptr_t (-1)), "Test", QVRect { 10, 10, 300, 200 }, true) {}
    int32_t onCommand (int32_t id, HWND control) override
    {
        commands.push_back (id);
        return QVModalDialog::onCommand (id, control);
    }
    bool onClose() override { return closeAnswer; }
    void onKey (int32_t key, bool, bool, bool) override { keys.push_back (key); }
    void onCheckBox (HWND) override { ++checkBoxes; }
    std::vector<int32_t> commands, keys;
    bool closeAnswer = false;
    int checkBoxes = 0;
};

struct Page : QVTabPane
{
    Page (HWND tab, const char* title, std::vector<std::string>* log) : QVTabPane (tab, title), mLog (log), mTitle (title) {}
    ~Page() override { mLog->push_back ("delete " + mTitle); }
    void onShow (bool visible) override { mLog->push_back ((visible ? "show " : "hide ") + mTitle); }
    std::vector<std::string>* mLog;
    std::string mTitle;
};

LRESULT plainProc (HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA (w, m, wp, lp); }
} // namespace

TEST (WindowCore, ClassesQueuesAndUserData)
{
    WNDCLASSA wc {};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "CoreTestClass";
    ASSERT_NE (RegisterClassA (&wc), 0);
    EXPECT_EQ (RegisterClassA (&wc), 0);
    EXPECT_EQ (GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ (CreateWindowExA (0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);

    HWND top = CreateWindowExA (0, "coretestclass", "top", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (top, nullptr);
    HWND child = CreateWindowExA (0, "CoreTestClass", "child", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU> (7), nullptr, nullptr);
    EXPECT_EQ (GetDlgItem (top, 7), child);
    SetWindowLongPtrA (top, GWLP_USERDATA, 1234);
    EXPECT_EQ (GetWindowLongPtrA (top, GWLP_USERDATA), 1234);
    char text[4];
    EXPECT_EQ (GetWindowTextA (top, text, sizeof text), 3);
    EXPECT_STREQ (text, "top");

    // A message posted from another thread arrives in the owning thread's queue, in order.
    std::thread poster (
        [top]
        {
            PostMessageA (top, WM_USER + 1, 10, 20);
            PostMessageA (top, WM_USER + 2, 0, 0);
        });
    MSG msg {};
    ASSERT_EQ (GetMessageA (&msg, nullptr, 0, 0), TRUE_);
    EXPECT_EQ (msg.hwnd, top);
    EXPECT_EQ (msg.message, WM_USER + 1);
    EXPECT_EQ (msg.lParam, 20);
    poster.join();
    ASSERT_TRUE (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ (msg.message, WM_USER + 2);
    PostQuitMessage (3);
    EXPECT_EQ (GetMessageA (&msg, nullptr, 0, 0), FALSE_);
    EXPECT_EQ (msg.wParam, 3u);

    // WM_CLOSE through the default procedure destroys the window and its children.
    SendMessageA (top, WM_CLOSE, 0, 0);
    EXPECT_FALSE (IsWindow (top));
    EXPECT_FALSE (IsWindow (child));
    EXPECT_FALSE (PostMessageA (top, WM_USER, 0, 0));
    EXPECT_EQ (SendMessageA (top, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F (Widgets, DialogGrowsByItsFrame)
{
    Recorder dialog;
    ASSERT_NE (dialog.window(), nullptr);
    RECT outer {}, client {};
    GetWindowRect (dialog.window(), &outer);
    GetClientRect (dialog.window(), &client);
    EXPECT_EQ (outer.left, 0);
    EXPECT_EQ (outer.top, 0);
    EXPECT_EQ (outer.right - outer.left, 316);
    EXPECT_EQ (outer.bottom - outer.top, 239);
    EXPECT_EQ (client.right, 300);
    EXPECT_EQ (client.bottom, 200);
    EXPECT_EQ (dialog.owner(), nullptr);
    EXPECT_EQ (GetWindowLongPtrA (dialog.window(), GWL_STYLE) & LONG_PTR (WS_SYSMENU), LONG_PTR (WS_SYSMENU));

    char name[64];
    GetClassNameA (dialog.window(), name, sizeof name);
    EXPECT_STREQ (name, "QVModalDialog_0x4000");
    FontInfo font;
    ASSERT_TRUE (fontInfo (QVControl::toolkitFont(), &font));
    EXPECT_EQ (font.face, "Arial");
    EXPECT_EQ (font.height, -12);
    EXPECT_EQ (font.weight, FW_BOLD);
}

TEST_F (Widgets, RunModalEndsOnButtonsCloseAndQuit)
{
    struct Case
    {
        const char* what;
        int32_t expected;
    } cases[] = { { "default", 1 }, { "cancel", 2 }, { "close", -1 }, { "quit", -1 } };
    for (const auto& c : cases)
    {
        Recorder dialog;
        HWND ok = dialog.createButton ("OK", QVRect { 10, 10, 80, 24 }, true, false);
        HWND cancel = dialog.createButton ("Cancel", QVRect { 100, 10, 80, 24 }, false, true);
        std::string what = c.what;
        if (what == "default")
            PostMessageA (dialog.window(), WM_COMMAND, MAKEWPARAM (GetDlgCtrlID (ok), BN_CLICKED), reinterpret_cast<LPARAM> (ok));
        else if (what == "cancel")
            PostMessageA (cancel, BM_CLICK, 0, 0); // the button tells the dialog
        else if (what == "close")
            PostMessageA (dialog.window(), WM_CLOSE, 0, 0);
        else
            PostQuitMessage (0);
        // A message still queued after the end is dispatched before runModal returns.
        PostMessageA (dialog.window(), WM_KEYDOWN, 'Z', 0);
        EXPECT_EQ (dialog.runModal(), c.expected) << c.what;
        EXPECT_FALSE (IsWindowVisible (dialog.window())) << c.what;
        if (what == "default")
        {
            EXPECT_EQ (dialog.commands, (std::vector<int32_t> { 3 | kQVDefaultButton }));
        }
        if (what == "cancel")
        {
            EXPECT_EQ (dialog.commands, (std::vector<int32_t> { 3 | kQVCancelButton }));
        }
        if (what != "quit")
        {
            EXPECT_EQ (dialog.keys, (std::vector<int32_t> { 'Z' })) << c.what;
        }
    }
    // The quit was handed back to the caller's loop.
    MSG msg {};
    EXPECT_TRUE (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ (msg.message, WM_QUIT);

    // A close that onClose accepts does not end the loop; the owner is disabled while it runs.
    HWND owner = CreateWindowExA (0, QVControl::pageClassName(), "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    QVModalDialog owned (owner, "Owned", QVRect { 0, 0, 50, 50 }, false);
    EXPECT_EQ (owned.owner(), owner);
    struct Probe : QVModalDialog
    {
        using QVModalDialog::QVModalDialog;
        LRESULT onUserMessage (uint32_t code, WPARAM, LPARAM) override
        {
            ownerEnabledInside = IsWindowEnabled (owner()) != FALSE_;
            endModal (int32_t (code));
            return 0;
        }
        bool ownerEnabledInside = true;
    } probe (owner, "Probe", QVRect { 0, 0, 50, 50 }, false);
    probe.postUserMessage (7, 0, 0);
    EXPECT_EQ (probe.runModal(), 7);
    EXPECT_FALSE (probe.ownerEnabledInside);
    EXPECT_TRUE (IsWindowEnabled (owner));
    DestroyWindow (owner);
}

TEST_F (Widgets, ControlsKeepTheirState)
{
    Recorder dialog;
    HWND slider = dialog.createSlider (QVRect { 0, 0, 100, 20 }, 0, 100, false, 10);
    QVControl::setSliderPosition (slider, 30);
    EXPECT_EQ (QVControl::sliderPosition (slider), 30);
    EXPECT_EQ (SendMessageA (slider, TBM_GETPOS, 0, 0), -30); // stored negated
    QVControl::setSliderPosition (slider, 130);
    EXPECT_EQ (QVControl::sliderPosition (slider), 100);
    EXPECT_EQ (GetWindowLongPtrA (slider, GWL_STYLE) & LONG_PTR (TBS_VERT), 0);
    HWND vertical = dialog.createSlider (QVRect { 0, 0, 20, 100 }, -5, 5, true, 1);
    EXPECT_NE (GetWindowLongPtrA (vertical, GWL_STYLE) & LONG_PTR (TBS_VERT), 0);
    EXPECT_EQ (GetDlgCtrlID (vertical), 6 | kQVSliderTracking);

    HWND bar = dialog.createProgressBar (QVRect { 0, 0, 100, 10 }, 0, 50);
    QVControl::setProgress (bar, 20);
    EXPECT_EQ (QVControl::progress (bar), 20);
    QVControl::setProgress (bar, 40, true); // posted: arrives with the queue
    MSG msg;
    while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA (&msg);
    EXPECT_EQ (QVControl::progress (bar), 40);

    HWND combo = dialog.createComboBox (QVRect { 0, 0, 100, 20 }, nullptr);
    RECT r;
    GetWindowRect (combo, &r);
    EXPECT_EQ (r.bottom - r.top, 220);
    EXPECT_EQ (QVControl::comboSelectedData (combo, -9), -9);
    QVControl::comboAdd (combo, "one", 11);
    QVControl::comboAdd (combo, "two", 22);
    EXPECT_EQ (QVControl::comboCount (combo), 2);
    EXPECT_TRUE (QVControl::comboSelectData (combo, 22));
    EXPECT_EQ (QVControl::comboSelection (combo), 1);
    EXPECT_EQ (QVControl::comboSelectedData (combo, -9), 22);
    EXPECT_FALSE (QVControl::comboSelectData (combo, 33));
    // Escape in a combo box also reaches the dialog.
    SendMessageA (combo, WM_KEYDOWN, WPARAM (VK_ESCAPE), 0);
    EXPECT_EQ (dialog.keys, (std::vector<int32_t> { VK_ESCAPE }));
    QVControl::comboReset (combo);
    EXPECT_EQ (QVControl::comboSelection (combo), -1);

    HWND check = dialog.createCheckBox ("Check", QVRect { 0, 0, 50, 20 });
    QVControl::setChecked (check, true);
    QVControl::setChecked (nullptr, true);
    EXPECT_TRUE (QVControl::isChecked (check));
    SendMessageA (check, BM_CLICK, 0, 0);
    EXPECT_EQ (dialog.checkBoxes, 1);

    HWND edit = dialog.createEdit ("abc", QVRect { 0, 0, 50, 20 });
    EXPECT_STREQ (QVControl::text (edit).getBuffer(), "abc");
    EXPECT_TRUE (QVControl::text (nullptr).isEmpty());
    EXPECT_EQ (SendMessageA (edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT> (QVControl::toolkitFont()));
    QVControl::enable (nullptr, false);
    EXPECT_FALSE (QVControl::isEnabled (nullptr));
    QVControl::enable (edit, false);
    EXPECT_FALSE (QVControl::isEnabled (edit));

    {
        QVLayoutOffset outer (5, 6);
        QVLayoutOffset inner (1, 1);
        HWND moved = dialog.createStatic ("s", QVRect { 10, 10, 5, 5 }, nullptr);
        GetWindowRect (moved, &r);
        EXPECT_EQ (r.left, 16);
        EXPECT_EQ (r.top, 17);
        inner.end();
        inner.end(); // only once
    }
    HWND after = dialog.createStatic ("s", QVRect { 10, 10, 5, 5 }, nullptr);
    GetWindowRect (after, &r);
    EXPECT_EQ (r.left, 10);
}

TEST_F (Widgets, TabPagesShowHideAndDie)
{
    std::vector<std::string> log;
    {
        Recorder dialog;
        HWND tab = dialog.createTabControl (QVRect { 0, 0, 200, 100 });
        auto* first = new Page (tab, "A", &log);
        auto* second = new Page (tab, "B", &log);
        EXPECT_TRUE (IsWindowVisible (first->window()) || !IsWindowVisible (dialog.window()));
        EXPECT_EQ (GetWindowLongPtrA (first->window(), GWL_STYLE) & LONG_PTR (WS_VISIBLE), LONG_PTR (WS_VISIBLE));
        EXPECT_EQ (GetWindowLongPtrA (second->window(), GWL_STYLE) & LONG_PTR (WS_VISIBLE), 0);
        RECT r;
        GetWindowRect (second->window(), &r);
        EXPECT_EQ (r.left, kTabBorder);
        EXPECT_EQ (r.top, kTabHeader);
        EXPECT_EQ (QVTabPane::pageAt (tab, 1), second);
        QVTabPane::selectPage (tab, 1);
        EXPECT_EQ (QVTabPane::currentPage (tab), second);
        // The tab control's notifications hide and show through the dialog.
        NMHDR changing { tab, 5, TCN_SELCHANGING };
        SendMessageA (dialog.window(), WM_NOTIFY, 5, reinterpret_cast<LPARAM> (&changing));
        SendMessageA (tab, TCM_SETCURSEL, 0, 0);
        NMHDR changed { tab, 5, TCN_SELCHANGE };
        SendMessageA (dialog.window(), WM_NOTIFY, 5, reinterpret_cast<LPARAM> (&changed));
        EXPECT_TRUE (QVTabPane::removePage (tab, second));
        EXPECT_EQ (QVTabPane::pageAt (tab, 1), nullptr);
    } // the dialog's window takes the remaining page with it
    EXPECT_EQ (log, (std::vector<std::string> { "hide A", "show B", "hide B", "show A", "delete B", "delete A" }));
}

TEST_F (Widgets, BackgroundCursorsAndOwnerDraw)
{
    addBitmapResource (testModule(), "IDB_BITMAP_LOGO", 64, 32);
    int before = liveGdiObjects();
    {
        Recorder dialog;
        dialog.setBackground ("IDB_BITMAP_LOGO");
        dialog.setBackground ("IDB_BITMAP_LOGO"); // the previous one is deleted
        EXPECT_EQ (liveGdiObjects(), before + 1);
        clearRecordedDrawCalls();
        HDC dc = GetDC (dialog.window());
        EXPECT_EQ (SendMessageA (dialog.window(), WM_ERASEBKGND, reinterpret_cast<WPARAM> (dc), 0), 1);
        ReleaseDC (dialog.window(), dc);
        auto calls = recordedDrawCalls();
        EXPECT_NE (std::find (calls.begin(), calls.end(), "BitBlt 0 0 64 32 from 0 0"), calls.end());

        dialog.setCursor (5);
        EXPECT_EQ (cursorId (GetCursor()), IDC_SIZENESW);
        dialog.setCursor (42);
        EXPECT_EQ (cursorId (GetCursor()), IDC_SIZENESW);
        dialog.setCursor (0);
        EXPECT_EQ (GetCursor(), nullptr);

        static int drawn = 0;
        HWND picture = dialog.createStatic ("", QVRect { 0, 0, 10, 10 }, [] (const DRAWITEMSTRUCT*) { return ++drawn > 0; });
        DRAWITEMSTRUCT item {};
        item.CtlType = ODT_STATIC;
        item.hwndItem = picture;
        EXPECT_EQ (SendMessageA (dialog.window(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM> (&item)), 1);
        EXPECT_EQ (drawn, 1);
    }
    EXPECT_EQ (liveGdiObjects(), before);
}

TEST (ScrollModel, RangesAndSteps)
{
    XScrollBar bar;
    bar.setRange (0, 100, 150, 20);
    EXPECT_EQ (bar.position(), 99);
    EXPECT_EQ (bar.page(), 1);

    struct Case
    {
        int32_t position;
        bool up, byPage;
        int32_t expected;
    } cases[] = {
        { 75, false, true, 81 }, // page down, clamped to maximum − page + 1
        { 10, false, true, 30 },  { 80, false, true, 81 }, { 81, false, false, 82 } /* page cut to 19 */,
        { 80, false, false, 81 }, { 0, true, false, 0 },   { 5, true, false, 4 },
        { 5, true, true, 0 },     { 50, true, true, 30 },
    };
    for (const auto& c : cases)
    {
        bar.setRange (0, 100, c.position, 20);
        bar.scroll (c.up, c.byPage);
        EXPECT_EQ (bar.position(), c.expected) << c.position << c.up << c.byPage;
    }
    bar.setRange (10, 5, -3, 2);
    EXPECT_EQ (bar.maximum(), 10);
    EXPECT_EQ (bar.position(), 10);
    EXPECT_EQ (bar.page(), 0);
}

TEST (MessageBoxes, KindsCaptionsAndButtons)
{
    clearRecordedMessageBoxes();
    QVMessageBox box;
    box.warning ("careful");
    box.error ("broken");
    box.info ("fyi");
    QVMessageBox().show (true);
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ (boxes.size(), 4u);
    EXPECT_EQ (boxes[0].caption, "Warning");
    EXPECT_EQ (boxes[0].text, "careful");
    EXPECT_EQ (boxes[0].type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ (boxes[1].type, MB_ICONERROR | MB_OK);
    EXPECT_EQ (boxes[1].caption, "Error");
    EXPECT_EQ (boxes[2].type, MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ (boxes[2].caption, "Info");
    EXPECT_EQ (boxes[3].text, "QVMessageBox");
    EXPECT_EQ (boxes[3].caption, "Message");
    EXPECT_EQ (boxes[3].type, MB_ICONINFORMATION | MB_OKCANCEL);
}

// A control's owner calls its handlers through the table of functions by position. The destructor
// follows the handlers (slot 8, one slot counted); the dialog's and the scroll model's own slots
// come after it.
TEST (WidgetSlots, EveryHandlerSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    constexpr std::ptrdiff_t destructor = 8;
    const tltest::SlotRow slots[] = {
        { "onClose", slotCountingDestructorOnce (&QVControl::onClose, destructor), 0 },
        { "onCheckBox", slotCountingDestructorOnce (&QVControl::onCheckBox, destructor), 1 },
        { "onRadioButton", slotCountingDestructorOnce (&QVControl::onRadioButton, destructor), 2 },
        { "onComboBox", slotCountingDestructorOnce (&QVControl::onComboBox, destructor), 3 },
        { "onCommand", slotCountingDestructorOnce (&QVControl::onCommand, destructor), 4 },
        { "endModal", slotCountingDestructorOnce (&QVControl::endModal, destructor), 5 },
        { "onShow", slotCountingDestructorOnce (&QVControl::onShow, destructor), 6 },
        { "onKey", slotCountingDestructorOnce (&QVControl::onKey, destructor), 7 },
        { "QVModalDialog::onUserMessage", slotCountingDestructorOnce (&QVModalDialog::onUserMessage, destructor), 9 },
        { "QVModalDialog::self", slotCountingDestructorOnce (&QVModalDialog::self, destructor), 10 },
        { "XScrollBar::reservedQuery1", slotCountingDestructorOnce (&XScrollBar::reservedQuery1, destructor), 9 },
        { "XScrollBar::reservedQuery2", slotCountingDestructorOnce (&XScrollBar::reservedQuery2, destructor), 10 },
        { "XScrollBar::reservedQuery3", slotCountingDestructorOnce (&XScrollBar::reservedQuery3, destructor), 11 },
        { "XScrollBar::reservedAction", slotCountingDestructorOnce (&XScrollBar::reservedAction, destructor), 12 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;

    // What the slots after the destructor answer, called through the table.
    ASSERT_TRUE (QVControl::initToolkit (testModule(), nullptr));
    QVModalDialog dialog (reinterpret_cast<HWND> (intptr_t (-1)), "Slots", QVRect { 0, 0, 50, 50 }, false);
    QVModalDialog& asDialog = dialog;
    EXPECT_EQ (asDialog.onUserMessage (1, 2, 3), 0);
    EXPECT_EQ (asDialog.self(), &dialog);

    XScrollBar bar;
    bar.setRange (0, 100, 40, 20);
    XScrollBar& asBar = bar;
    EXPECT_FALSE (asBar.reservedQuery1());
    EXPECT_FALSE (asBar.reservedQuery2());
    EXPECT_FALSE (asBar.reservedQuery3());
    asBar.reservedAction();
    EXPECT_EQ (std::vector<int32_t> ({ bar.minimum(), bar.maximum(), bar.position(), bar.page() }),
               std::vector<int32_t> ({ 0, 100, 40, 20 }))
        << "the action changes nothing";
}
