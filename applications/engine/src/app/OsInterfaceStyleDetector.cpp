/*
 * Polls the style on a timer; the first check reports even a style equal to lastStyle's initial
 * value, later ones only a change.
 */
#include "app/OsInterfaceStyleDetector.h"

void OsInterfaceStyleDetector::start()
{
    startTimer (periodMs);
    timerCallback();
}

void OsInterfaceStyleDetector::timerCallback()
{
    const bool dark = queryDarkStyle();
    if (reported && dark == lastStyle)
        return;
    lastStyle = dark;
    listener.interfaceStyleChanged (dark);
    reported = true;
}
