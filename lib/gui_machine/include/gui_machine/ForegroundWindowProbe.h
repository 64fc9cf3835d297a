#pragma once

/** Tells whether the desktop's foreground window belongs to another process. Transient pop-ups poll it to
    close themselves when the user switches to another application. */
class ForegroundWindowProbe
{
public:
    virtual ~ForegroundWindowProbe() = default;

    /** True only when there is a foreground window and another process owns it. */
    virtual bool foregroundBelongsToOtherProcess() = 0;

    /** The probe in use: the one installed with setCurrent, or the desktop's own. */
    static ForegroundWindowProbe& current();

    /** Installs a probe (not owned); nullptr restores the desktop's own. */
    static void setCurrent (ForegroundWindowProbe*);
};
