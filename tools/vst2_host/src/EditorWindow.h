#pragma once
// A plain X window that hosts a plug-in's editor, and its contents as a PNG file.

#include <memory>
#include <string>

namespace vst2host
{
class EditorWindow
{
public:
    /** Without a window manager the server lacks the window-manager atoms that a plug-in's toolkit
        looks up once and then uses; creates them (keeping the connection, so the server keeps them).
        Call before the plug-in is loaded; nothing without a display. */
    static void prepareDisplay();

    /** Opens the display (DISPLAY) and maps a top-level window of that size; throws when there is no display. */
    EditorWindow (int width, int height);
    ~EditorWindow();
    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    /** The native window handle, as effEditOpen takes it. */
    void* handle() const;
    /** Handles pending X events of this connection. */
    void pump();
    /** Writes what the window shows (its child windows included) as an RGB PNG; false on failure. */
    bool writePng (const std::string& path) const;
    /** True while what the window shows is of one colour (nothing painted yet), or cannot be read. */
    bool showsOneColour() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace vst2host
