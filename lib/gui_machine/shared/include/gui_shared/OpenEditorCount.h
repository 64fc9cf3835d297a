#pragma once

/** Counts the plug-in editors open in the process. The last one to close hands the heap's free memory
    back to the system: an editor's pages, pictures and renderer leave megabytes of freed blocks behind.
    An editor holds one as its first base (or through OpenGLRendererParent), so that the count falls
    once the rest of the editor is gone. */
class OpenEditorCount
{
public:
    OpenEditorCount();
    ~OpenEditorCount();

    OpenEditorCount (const OpenEditorCount&) = delete;
    OpenEditorCount& operator= (const OpenEditorCount&) = delete;

    /** Editors open in the process. */
    static int editorsOpen() noexcept;
};
