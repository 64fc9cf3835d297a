/*
 * Drains what the audio thread has left in the ring and the counters into the ordinary log, so
 * that formatting and writing cost the calling thread and not the audio thread. Ring entries come
 * first, in the order they were added, then the repeated warnings as totals, then the number of
 * entries lost. The totals therefore say nothing about when their events fell between the others.
 */
#include "slave/AudioThreadLog.h"

#include "zandorix/ZandorixLogger.h"

void AudioThreadLog::flush()
{
    // The fifo allows one reader, so flushing threads take turns; add and count do not take this
    // lock.
    const juce::ScopedLock sl (flushLock);
    for (;;)
    {
        int start1, size1, start2, size2;
        // A request for a single entry cannot wrap around the ring, so the second block stays
        // unused.
        fifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 == 0)
            break;
        // Copied before finishedRead, which lets the producer overwrite the slot.
        const Entry e = ring[(size_t) start1];
        fifo.finishedRead (1);
        switch (e.event)
        {
            case Event::MeasurementTimeout: TL_LOG_WARN ("Timeout during latency measurement!"); break;
            case Event::MeasurementGaveUp: TL_LOG_ERROR ("Unable to measure latency, no more attempts will be done"); break;
            case Event::MeasurementResult:
                // At 48 samples per millisecond, 480 samples are shown as 10.00ms.
                TL_LOG_INFO ("Latency measuement #{}: {} samples ({:.2f}ms)", e.a, e.b, (double) e.b / 48.0);
                break;
            case Event::MeasurementRange: TL_LOG_DEBUG ("Measurement results Min={}, Max={}, Range={}", e.a, e.b, e.b - e.a); break;
            case Event::MeasurementSpreadMax:
                TL_LOG_WARN ("WARNING: Results are not good (too much spread!). But already restared max nr times.");
                break;
            case Event::MeasurementDisturbed: TL_LOG_ERROR ("Restarting device due to fatal error while meauring latency"); break;
            case Event::FrameClamped:
                TL_LOG_ERROR ("Buffer switch beyond the audio block (frames={} inputs={} outputs={}); only 512 frames and 16 channels "
                              "are exchanged",
                              e.a, e.b, e.c);
                break;
            case Event::SideDataClamped:
                TL_LOG_ERROR ("Side data beyond the audio block (incoming={} outgoing={}); only 2048 bytes are exchanged", e.a, e.b);
                break;
            case Event::EditorGivenUp:
                TL_LOG_INFO ("Disabling the use of shared memory assuming the client has been terminated (plugin async IPC is "
                             "disconnected).");
                break;
        }
    }
    // Indexed by Count, so the order must follow that enum and a new value needs its text here.
    static const char* const texts[] = { "Timed out waiting for output from the client", "Client output available notification reset",
                                         "Input available notification reset",
                                         "Strange callback, discarding frame! (callbacks without frames or channels)" };
    for (size_t i = 0; i < counts.size(); ++i)
        if (const auto n = counts[i].exchange (0); n > 0)
        {
            if (i == (size_t) Count::EditorTimeout || i == (size_t) Count::StrangeCallback)
                TL_LOG_WARN ("{} ({} times)", texts[i], n);
            else
                TL_LOG_INFO ("{} ({} times)", texts[i], n);
        }
    if (const auto n = dropped.exchange (0); n > 0)
        TL_LOG_WARN ("{} audio thread log lines were lost", n);
}
