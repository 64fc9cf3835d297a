#pragma once

#include <juce_core/juce_core.h>

/** Mix-in of editors that render through OpenGL. */
class OpenGLRendererParent
{
public:
    /** Set (to anything but "0") it keeps OpenGL off: the software renderer paints. */
    static constexpr const char* noOpenGlVariable = "TL_NO_OPENGL";

    /** Whether OpenGL may be attached: the switch is unset, empty or "0". */
    static bool openGlWanted()
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (noOpenGlVariable, {});
        return value.isEmpty() || value == "0";
    }

    OpenGLRendererParent();
    /** The last editor of the process to close hands the heap's free memory back to the system: an
        editor's pages, pictures and renderer leave megabytes of freed blocks behind. */
    virtual ~OpenGLRendererParent();

    OpenGLRendererParent (const OpenGLRendererParent&) = delete;
    OpenGLRendererParent& operator= (const OpenGLRendererParent&) = delete;

    /** Editors of this kind open in the process. */
    static int openEditors() noexcept;
};
