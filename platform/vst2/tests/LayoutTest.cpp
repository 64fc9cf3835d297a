// The records and numbers a foreign host or plug-in relies on, as laid out on 64-bit Linux.
#include "pluginterfaces/vst2.x/aeffectx.h"

#include <gtest/gtest.h>

#include <cstddef>

static_assert (sizeof (void*) == 8, "the golden layout below is the 64-bit one");

TEST (Vst2Layout, RecordOffsetsAndSizes)
{
    struct Case
    {
        const char* what;
        size_t actual;
        size_t expected;
    };
    const Case cases[] = {
        { "AEffect", sizeof (AEffect), 192 },
        { "AEffect::dispatcher", offsetof (AEffect, dispatcher), 8 },
        { "AEffect::setParameter", offsetof (AEffect, setParameter), 24 },
        { "AEffect::numPrograms", offsetof (AEffect, numPrograms), 40 },
        { "AEffect::flags", offsetof (AEffect, flags), 56 },
        { "AEffect::resvd1", offsetof (AEffect, resvd1), 64 },
        { "AEffect::initialDelay", offsetof (AEffect, initialDelay), 80 },
        { "AEffect::ioRatio", offsetof (AEffect, ioRatio), 92 },
        { "AEffect::object", offsetof (AEffect, object), 96 },
        { "AEffect::uniqueID", offsetof (AEffect, uniqueID), 112 },
        { "AEffect::version", offsetof (AEffect, version), 116 },
        { "AEffect::processReplacing", offsetof (AEffect, processReplacing), 120 },
        { "AEffect::processDoubleReplacing", offsetof (AEffect, processDoubleReplacing), 128 },
        { "VstEvent", sizeof (VstEvent), 32 },
        { "VstEvents::events", offsetof (VstEvents, events), 16 },
        { "VstMidiEvent", sizeof (VstMidiEvent), 32 },
        { "VstMidiEvent::midiData", offsetof (VstMidiEvent, midiData), 24 },
        { "VstMidiSysexEvent", sizeof (VstMidiSysexEvent), 48 },
        { "VstMidiSysexEvent::sysexDump", offsetof (VstMidiSysexEvent, sysexDump), 32 },
        { "VstTimeInfo", sizeof (VstTimeInfo), 88 },
        { "VstTimeInfo::timeSigNumerator", offsetof (VstTimeInfo, timeSigNumerator), 64 },
        { "VstTimeInfo::flags", offsetof (VstTimeInfo, flags), 84 },
        { "VstPinProperties", sizeof (VstPinProperties), 128 },
        { "VstPinProperties::shortLabel", offsetof (VstPinProperties, shortLabel), 72 },
        { "VstSpeakerProperties", sizeof (VstSpeakerProperties), 112 },
        { "VstSpeakerProperties::type", offsetof (VstSpeakerProperties, type), 80 },
        { "VstSpeakerArrangement", sizeof (VstSpeakerArrangement), 904 },
        { "VstParameterProperties", sizeof (VstParameterProperties), 152 },
        { "ERect", sizeof (ERect), 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.what;
}

TEST (Vst2Layout, OpcodeAndFlagNumbers)
{
    struct Case
    {
        const char* what;
        long long actual;
        long long expected;
    };
    const Case cases[] = {
        { "kEffectMagic", kEffectMagic, 0x56737450 },
        { "CCONST ZRKR", CCONST ('Z', 'R', 'K', 'R'), 0x5a524b52 },
        { "effGetChunk", effGetChunk, 23 },
        { "effProcessEvents", effProcessEvents, 25 },
        { "effGetInputProperties", effGetInputProperties, 33 },
        { "effSetSpeakerArrangement", effSetSpeakerArrangement, 42 },
        { "effGetVendorString", effGetVendorString, 47 },
        { "effCanDo", effCanDo, 51 },
        { "effGetVstVersion", effGetVstVersion, 58 },
        { "effGetCurrentMidiProgram", effGetCurrentMidiProgram, 63 },
        { "effGetSpeakerArrangement", effGetSpeakerArrangement, 69 },
        { "effStartProcess", effStartProcess, 71 },
        { "effSetProcessPrecision", effSetProcessPrecision, 77 },
        { "effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79 },
        { "audioMasterWantMidi", audioMasterWantMidi, 6 },
        { "audioMasterGetTime", audioMasterGetTime, 7 },
        { "audioMasterIOChanged", audioMasterIOChanged, 13 },
        { "audioMasterGetSampleRate", audioMasterGetSampleRate, 16 },
        { "audioMasterGetCurrentProcessLevel", audioMasterGetCurrentProcessLevel, 23 },
        { "audioMasterGetVendorString", audioMasterGetVendorString, 32 },
        { "audioMasterCanDo", audioMasterCanDo, 37 },
        { "audioMasterUpdateDisplay", audioMasterUpdateDisplay, 42 },
        { "audioMasterEndEdit", audioMasterEndEdit, 44 },
        { "audioMasterGetInputSpeakerArrangement", audioMasterGetInputSpeakerArrangement, 49 },
        { "effFlagsProgramChunks", effFlagsProgramChunks, 32 },
        { "effFlagsIsSynth", effFlagsIsSynth, 256 },
        { "effFlagsCanDoubleReplacing", effFlagsCanDoubleReplacing, 4096 },
        { "kVstTempoValid", kVstTempoValid, 1024 },
        { "kVstClockValid", kVstClockValid, 32768 },
        { "kVstSmpte60fps", kVstSmpte60fps, 13 },
        { "kSpeakerLfe2", kSpeakerLfe2, 19 },
        { "kSpeakerArr81Music", kSpeakerArr81Music, 27 },
        { "kSpeakerArr102", kSpeakerArr102, 28 },
        { "kPlugCategGenerator", kPlugCategGenerator, 11 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.what;
}
