// A minimal plug-in written straight against the VST2 interface: it records what the host tells it
// (time information, events, rate and block size) and hands the record back as its state chunk, as
// text lines "key=value".
#include "pluginterfaces/vst2.x/aeffectx.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The effect is embedded in its Probe and its object field points back to it, so both have one
// lifetime: VSTPluginMain creates them and effClose frees them.
struct Probe
{
    AEffect effect {};
    audioMasterCallback host = nullptr;
    float rate = 0.0f;
    VstIntPtr block = 0;
    int blocks = 0;
    // A copy of the host's answer, so the record outlives the processing call. It keeps the last
    // valid time when a later block gets none.
    VstTimeInfo lastTime {};
    bool gotTime = false;
    int events = 0;
    std::string eventText;
    float parameter = 0.5f;
    // Kept as a member because the host receives a pointer into it. That pointer holds until the
    // next effGetChunk or effClose.
    std::string chunk;
};

Probe* probeOf (AEffect* e) { return static_cast<Probe*> (e->object); }

// Opcodes without a case answer 0, the usual reply for "not handled".
VstIntPtr dispatcher (AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* p = probeOf (e);
    switch (opcode)
    {
        // This also frees the AEffect that the host passed in, as it is part of the Probe; neither
        // may be used afterwards.
        case effClose: delete p; return 1;
        // The rate arrives in the float argument, the block size below in the integer one.
        case effSetSampleRate: p->rate = opt; return 1;
        case effSetBlockSize: p->block = value; return 1;
        case effGetParamName: std::strcpy (static_cast<char*> (ptr), "Probe"); return 1;
        case effGetParamDisplay: std::snprintf (static_cast<char*> (ptr), kVstMaxParamStrLen, "%.2f", p->parameter); return 1;
        case effGetParamLabel: std::strcpy (static_cast<char*> (ptr), "x"); return 1;
        case effCanBeAutomated: return 1;
        case effGetEffectName: std::strcpy (static_cast<char*> (ptr), "Probe"); return 1;
        case effProcessEvents:
        {
            const auto* list = static_cast<const VstEvents*> (ptr);
            // The events array is declared with a short fixed length in the interface, so
            // numEvents gives its true extent.
            for (int i = 0; i < list->numEvents; ++i)
            {
                const auto* ev = list->events[i];
                char text[64];
                if (ev->type == kVstMidiType)
                {
                    // The type decides which structure the generic event really is, so it must be
                    // checked before the cast.
                    const auto* m = reinterpret_cast<const VstMidiEvent*> (ev);
                    // The casts to unsigned char stop bytes from 80 upwards being sign-extended
                    // where char is signed: 99 would print as ffffff99. A note-on at frame 0
                    // becomes "midi@0:99247f;".
                    std::snprintf (text, sizeof (text), "midi@%d:%02x%02x%02x;", m->deltaFrames, (unsigned char) m->midiData[0],
                                   (unsigned char) m->midiData[1], (unsigned char) m->midiData[2]);
                }
                else if (ev->type == kVstSysExType)
                {
                    // Only the position and length are recorded, not the content: six bytes at
                    // frame 5 give "sysex@5:6;".
                    const auto* s = reinterpret_cast<const VstMidiSysexEvent*> (ev);
                    std::snprintf (text, sizeof (text), "sysex@%d:%d;", s->deltaFrames, s->dumpBytes);
                }
                else
                    std::snprintf (text, sizeof (text), "other;");
                // Never cleared, so the record covers the instance's whole life.
                p->eventText += text;
                ++p->events;
            }
            return 1;
        }
        case effGetChunk:
        {
            const auto& t = p->lastTime;
            char text[1024];
            // Each flag is reduced to 0 or 1. The event text stands last, so when the record
            // outgrows the buffer it is the tail of that text that is cut, not the other keys.
            std::snprintf (text, sizeof (text),
                           "rate=%g\nblock=%lld\nblocks=%d\ntime=%d\nsamplePos=%.1f\nsampleRate=%g\nppq=%.6f\n"
                           "tempo=%.3f\nbarStart=%.6f\nsig=%d/%d\nplaying=%d\nrecording=%d\nchanged=%d\n"
                           "tempoValid=%d\nppqValid=%d\nevents=%d\neventText=%s\n",
                           p->rate, (long long) p->block, p->blocks, p->gotTime ? 1 : 0, t.samplePos, t.sampleRate, t.ppqPos, t.tempo,
                           t.barStartPos, t.timeSigNumerator, t.timeSigDenominator, (t.flags & kVstTransportPlaying) != 0,
                           (t.flags & kVstTransportRecording) != 0, (t.flags & kVstTransportChanged) != 0, (t.flags & kVstTempoValid) != 0,
                           (t.flags & kVstPpqPosValid) != 0, p->events, p->eventText.c_str());
            p->chunk = text;
            *static_cast<void**> (ptr) = p->chunk.data();
            // The size excludes the terminating zero, so the host must go by this length.
            return (VstIntPtr) p->chunk.size();
        }
        // Accepted without effect: the record stays as it is.
        case effSetChunk: return 1;
        default: (void) index; return 0;
    }
}

void processReplacing (AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    auto* p = probeOf (e);
    // Asked anew for every block; the value argument names the fields wanted, and the answer is a
    // pointer returned as an integer.
    const auto* t = reinterpret_cast<const VstTimeInfo*> (
        p->host (e, audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid, nullptr, 0.0f));
    // Describes the latest block only: it can be false while lastTime still holds an earlier
    // answer.
    p->gotTime = t != nullptr;
    if (t != nullptr)
        p->lastTime = *t;
    ++p->blocks;
    // Output 0 passes input 0 through; output 1 holds the parameter.
    for (VstInt32 i = 0; i < frames; ++i)
    {
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = p->parameter;
    }
}

// The index is ignored, as there is only one parameter, and the value is stored without clamping.
void setParameter (AEffect* e, VstInt32, float value) { probeOf (e)->parameter = value; }

float getParameter (AEffect* e, VstInt32) { return probeOf (e)->parameter; }
} // namespace

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback host)
{
    // No effect exists yet, hence the null first argument. A host answering 0 is refused before
    // anything is allocated.
    if (host (nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* p = new Probe();
    p->host = host;
    auto& e = p->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 1;
    e.numParams = 1;
    e.numInputs = 1;
    e.numOutputs = 2;
    // Announces processReplacing and state chunks; the latter tells the host that it can fetch the
    // record through effGetChunk.
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    // Must be set before the host makes its first call, since the callbacks find their Probe
    // through it.
    e.object = p;
    e.uniqueID = CCONST ('T', 'l', 'P', 'b');
    e.version = 1;
    e.processReplacing = processReplacing;
    return &e;
}
