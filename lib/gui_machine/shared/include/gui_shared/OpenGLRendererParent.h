#pragma once

/** Mix-in of editors that render through OpenGL. */
class OpenGLRendererParent
{
public:
    virtual ~OpenGLRendererParent() = default;
};
