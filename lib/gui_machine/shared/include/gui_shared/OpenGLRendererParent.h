#pragma once

#include "gui_shared/OpenEditorCount.h"

#include <juce_core/juce_core.h>

/** Mix-in of editors that render through OpenGL; it counts the editor among those open. */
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

    virtual ~OpenGLRendererParent() = default;

private:
    OpenEditorCount openEditor;
};
