#include "usbdriver/MixerModel.h"

#include <cstring>
#include <initializer_list>

namespace
{
const char* const kEqFrequencyNames[64] = {
    "32 Hz",    "40 Hz",    "50 Hz",    "60 Hz",    "70 Hz",    "80 Hz",    "90 Hz",    "100 Hz",   "125 Hz",   "150 Hz",  "175 Hz",
    "200 Hz",   "225 Hz",   "250 Hz",   "300 Hz",   "350 Hz",   "400 Hz",   "450 Hz",   "500 Hz",   "600 Hz",   "700 Hz",  "800 Hz",
    "850 Hz",   "900 Hz",   "950 Hz",   "1.0 kHz",  "1.1 kHz",  "1.2 kHz",  "1.3 kHz",  "1.4 kHz",  "1.5 kHz",  "1.6 kHz", "1.7 kHz",
    "1.8 kHz",  "1.9 kHz",  "2.0 kHz",  "2.2 kHz",  "2.4 kHz",  "2.6 kHz",  "2.8 kHz",  "3.0 kHz",  "3.2 kHz",  "3.4 kHz", "3.6 kHz",
    "3.8 kHz",  "4.0 kHz",  "4.5 kHz",  "5.0 kHz",  "5.5 kHz",  "6.0 kHz",  "6.5 kHz",  "7.0 kHz",  "7.5 kHz",  "8.0 kHz", "9.0 kHz",
    "10.0 kHz", "11.0 kHz", "12.0 kHz", "13.0 kHz", "14.0 kHz", "15.0 kHz", "16.0 kHz", "17.0 kHz", "18.0 kHz",
};
const char* const kQNames[7] = { "0.25", "0.50", "1.00", "2.00", "4.00", "8.00", "16.00" };
const char* const kFreqNames[21] = { "1.00 kHz", "1.07 kHz", "1.15 kHz", "1.23 kHz", "1.32 kHz", "1.41 kHz", "1.52 kHz",
                                     "1.62 kHz", "1.74 kHz", "1.87 kHz", "2.00 kHz", "2.14 kHz", "2.30 kHz", "2.46 kHz",
                                     "2.64 kHz", "2.83 kHz", "3.03 kHz", "3.25 kHz", "3.48 kHz", "3.73 kHz", "4.00 kHz" };
const char* const kLowCutNames[3] = { "40 Hz", "80 Hz", "120 Hz" };
const char* const kRatioNames[15] = { "1.0:1", "1.1:1", "1.3:1", "1.5:1", "1.7:1", "2.0:1",  "2.5:1", "3.0:1",
                                      "3.5:1", "4.0:1", "5.0:1", "6.0:1", "8.0:1", "16.0:1", "inf:1" };
const int32_t kRatioCodes[15] = { 0, 1, 4, 5, 7, 8, 10, 11, 11, 12, 13, 13, 14, 15, 16 };

int32_t clampTo (int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

void copyStripValues (MixerStrip& to, const MixerStrip& from)
{
    to.mute = from.mute;
    to.link = from.link;
    to.solo = from.solo;
    to.selector = from.selector;
    to.level = from.level;
    to.trim = from.trim;
    to.fader = from.fader;
}

uint32_t wordAt (const uint8_t* block, uint32_t offset)
{
    uint32_t v;
    std::memcpy (&v, block + offset, 4);
    return v;
}
} // namespace

uint32_t MixerModelRecord::effectWord() const { return wordAt (mEffectData, kEffectWord); }
uint32_t MixerModelRecord::dynamicsWord() const { return wordAt (mEffectData, kDynamicsWord); }
void MixerModelRecord::setEffectWord (uint32_t value) { std::memcpy (mEffectData + kEffectWord, &value, 4); }
void MixerModelRecord::setDynamicsWord (uint32_t value) { std::memcpy (mEffectData + kDynamicsWord, &value, 4); }

// Defaults -----------------------------------------------------------------------------------------

void MixerModel::init (ChangeRoutine routine, void* context, bool stereoMix)
{
    MixerModelRecord& r = mRecord;
    std::memset (&r, 0, sizeof r); // every reserved field zero
    r.mBusy = 1;
    r.mGlobalValue2 = 0;
    r.mGlobalValue1 = 1;
    mRoutine = routine;
    mContext = context;
    r.mGlobalSelector[0] = 0;
    r.mGlobalSelector[1] = stereoMix ? 0 : 1;
    r.mGlobalSelector[2] = stereoMix ? 1 : 2;

    for (int32_t s = 0; s < 4; ++s)
    {
        initStrip (r.mStrips[s]);
        r.mSavedMutes[s] = 0;
    }
    r.mSoloActive = 0;
    initStrip (r.mMaster);
    setStripTrim (kMasterStrip, 0);

    r.mGlobalLevel[0] = 127;
    r.mGlobalLevel[1] = 64;

    for (int32_t i = 0; i < 8; ++i)
    {
        r.mOutputRows[0][i] = (i == 0 || i == 2 || i == 4) ? MixerModelRecord::kUnity : 0;
        r.mOutputRows[1][i] = (i == 1 || i == 3 || i == 5) ? MixerModelRecord::kUnity : 0;
    }
    initPremixer();
    initMixerData (stereoMix);
    r.mEffectA = 0;
    r.mMonitor = -1;

    setEqGain (0, 12);
    setEqGain (1, 12);
    setEqGain (2, 12);
    setEqLowFrequency (7);
    setEqMidFrequency (25);
    setEqHighFrequency (55);
    setEqMidQ (1);
    setFreqAFrequency (10);
    setFreqAAmount (75);
    setFreqBFrequency (2);
    setFreqBAmount (25);
    setThresholdDb (-64);
    setThresholdValue (42);
    setThresholdTime1 (5);
    setThresholdTime2 (30);
    setCompressorThresholdDb (-12);
    setCompressorRatio (5);
    setCompressorValue1 (10);
    setCompressorValue2 (42);
    setCompressorGain (4);
    setTripleValue1 (42);
    setTripleValue2 (27);
    setTripleValue3 (0);
    setLowCut (1);
    setEffectB (0);

    std::memset (r.mEffectData, 0, sizeof r.mEffectData);
    r.mStateWord = 0;
    r.mBusy = 0;
}

void MixerModel::initStrip (MixerStrip& s)
{
    s.mute = 0;
    s.link = 0;
    s.solo = 0;
    s.selector = 2;
    s.level = 0;
    s.trim = 15;
    s.fader = 120;
}

void MixerModel::initPremixer()
{
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 0; column < 8; ++column)
            mRecord.mPremixer[row][column] = row == column ? MixerModelRecord::kUnity : 0;
}

void MixerModel::initMixerData (bool stereoMix)
{
    uint8_t* d = mRecord.mMixerData;
    std::memset (d, 0, MixerModelRecord::kMixerDataBytes);
    const uint16_t unity = 0x4000;
    for (uint32_t offset : { 40u, 42u, 48u, 54u })
        std::memcpy (d + offset, &unity, 2);
    // Mode byte: bits 2-3 global selector 2, bits 4-5 global selector 3.
    d[56] = uint8_t ((mRecord.mGlobalSelector[1] & 3) << 2 | (mRecord.mGlobalSelector[2] & 3) << 4);
    (void) stereoMix; // the selectors already follow the mode
}

void MixerModel::notifyChanged()
{
    if (mRecord.mBusy)
        return;
    mRecord.mBusy = 1;
    if (mRoutine && mContext && mRoutine (mContext, this))
        mRecord.mBusy = 0;
}

// Copies -------------------------------------------------------------------------------------------

void MixerModel::copyValues (MixerModelRecord& d, const MixerModelRecord& s)
{
    for (int32_t i = 0; i < 3; ++i)
        d.mGlobalSelector[i] = s.mGlobalSelector[i];
    d.mGlobalLevel[0] = s.mGlobalLevel[0];
    d.mGlobalLevel[1] = s.mGlobalLevel[1];
    d.mSoloActive = s.mSoloActive;
    for (int32_t i = 0; i < 4; ++i)
    {
        copyStripValues (d.mStrips[i], s.mStrips[i]);
        d.mSavedMutes[i] = s.mSavedMutes[i];
    }
    copyStripValues (d.mMaster, s.mMaster);
    d.mEffectA = s.mEffectA;
    d.mEffectB = s.mEffectB;
    d.mMonitor = s.mMonitor;

    for (int32_t i = 0; i < 3; ++i)
        d.mEqGain[i] = s.mEqGain[i];
    d.mEqLowFrequency = s.mEqLowFrequency;
    d.mEqMidFrequency = s.mEqMidFrequency;
    d.mEqHighFrequency = s.mEqHighFrequency;
    d.mEqMidQ = s.mEqMidQ;
    d.mFreqAFrequency = s.mFreqAFrequency;
    d.mFreqAAmount = s.mFreqAAmount;
    d.mFreqBFrequency = s.mFreqBFrequency;
    d.mFreqBAmount = s.mFreqBAmount;
    d.mThresholdDb = s.mThresholdDb;
    d.mThresholdValue = s.mThresholdValue;
    d.mThresholdTime1 = s.mThresholdTime1;
    d.mThresholdTime2 = s.mThresholdTime2;
    d.mCompressorThresholdDb = s.mCompressorThresholdDb;
    d.mCompressorRatio = s.mCompressorRatio;
    d.mCompressorValue1 = s.mCompressorValue1;
    d.mCompressorValue2 = s.mCompressorValue2;
    d.mCompressorGain = s.mCompressorGain;
    d.mTripleValue1 = s.mTripleValue1;
    d.mTripleValue2 = s.mTripleValue2;
    d.mTripleValue3 = s.mTripleValue3;
    d.mLowCut = s.mLowCut;
}

void MixerModel::copyAll (MixerModelRecord& d, const MixerModelRecord& s)
{
    copyValues (d, s);
    std::memcpy (d.mPremixer, s.mPremixer, sizeof d.mPremixer);
    std::memcpy (d.mMixerData, s.mMixerData, sizeof d.mMixerData);
    std::memcpy (d.mEffectData, s.mEffectData, sizeof d.mEffectData);
}

// Working matrix ------------------------------------------------------------------------------------

void MixerModel::resetChannels (MixerWorkMatrix& matrix)
{
    for (auto& row : matrix)
        for (int64_t& gain : row)
            gain = 0;
}

void MixerModel::copyChannels (MixerWorkMatrix& matrix, const int64_t (&premixer)[8][8])
{
    for (int32_t row = 0; row < 8; ++row)
        smoothRow (matrix[row], premixer[row]);
}

void MixerModel::smoothRow (int64_t (&row)[8], const int64_t (&target)[8])
{
    for (int32_t i = 0; i < 8; ++i)
    {
        // One read of the target: a premixer write may race this real-time pass.
        const int64_t t = __atomic_load_n (&target[i], __ATOMIC_RELAXED);
        if (row[i] == t)
            continue;
        // Client records may hold any gain: the distance is taken in 128 bits, the step fits in 64.
        const int64_t step = int64_t ((__int128 (t) - __int128 (row[i])) / 16);
        row[i] = step != 0 ? row[i] + step : t;
    }
}

void MixerModel::clearScratch (uint8_t (&block)[256]) { std::memset (block, 0, sizeof block); }

// Value tables ---------------------------------------------------------------------------------------

int32_t MixerModel::eqGainDb (int32_t index) { return clampTo (index, 0, 24) - 12; }

const char* MixerModel::eqFrequencyName (int32_t index) { return kEqFrequencyNames[clampTo (index, 0, 63)]; }

const char* MixerModel::eqQName (int32_t index) { return kQNames[clampTo (index, 0, 6)]; }

const char* MixerModel::freqName (int32_t index) { return index >= 0 && index <= 20 ? kFreqNames[index] : kFreqNames[0]; }

const char* MixerModel::lowCutName (int32_t index) { return index >= 0 && index <= 2 ? kLowCutNames[index] : "1 Hz"; }

const char* MixerModel::ratioName (int32_t index) { return index >= 0 && index <= 14 ? kRatioNames[index] : "inf:1"; }

int32_t MixerModel::ratioCode (int32_t index) { return index >= 0 && index <= 14 ? kRatioCodes[index] : 16; }

int32_t MixerModel::timeMs (int32_t index)
{
    const int32_t t = clampTo (index, 0, 100);
    if (t <= 10)
        return t;
    if (t <= 19)
        return 10 * t - 90;
    if (t <= 64)
        return 20 * t - 280;
    if (t <= 76)
        return 50 * t - 2200;
    return 100 * t - 6000;
}

// Setters --------------------------------------------------------------------------------------------

void MixerModel::set (int32_t& field, int32_t value, int32_t low, int32_t high)
{
    value = clampTo (value, low, high);
    if (field == value)
        return;
    field = value;
    notifyChanged();
}

MixerStrip* MixerModel::strip (int32_t index)
{
    if (index >= 0 && index < 4)
        return &mRecord.mStrips[index];
    return index == kMasterStrip ? &mRecord.mMaster : nullptr;
}

void MixerModel::setEqGain (int32_t band, int32_t value)
{
    if (band >= 0 && band < 3)
        set (mRecord.mEqGain[band], value, 0, 24);
}
void MixerModel::setEqLowFrequency (int32_t value) { set (mRecord.mEqLowFrequency, value, 0, 31); }
void MixerModel::setEqMidFrequency (int32_t value) { set (mRecord.mEqMidFrequency, value, 0, 63); }
void MixerModel::setEqHighFrequency (int32_t value) { set (mRecord.mEqHighFrequency, value, 32, 63); }
void MixerModel::setEqMidQ (int32_t value) { set (mRecord.mEqMidQ, value, 0, 6); }
void MixerModel::setFreqAFrequency (int32_t value) { set (mRecord.mFreqAFrequency, value, 0, 20); }
void MixerModel::setFreqAAmount (int32_t value) { set (mRecord.mFreqAAmount, value, 1, 100); }
void MixerModel::setFreqBFrequency (int32_t value) { set (mRecord.mFreqBFrequency, value, 0, 20); }
void MixerModel::setFreqBAmount (int32_t value) { set (mRecord.mFreqBAmount, value, 1, 100); }
void MixerModel::setThresholdDb (int32_t value) { set (mRecord.mThresholdDb, value, -84, -24); }
void MixerModel::setThresholdValue (int32_t value) { set (mRecord.mThresholdValue, value, 12, 72); }
void MixerModel::setThresholdTime1 (int32_t value) { set (mRecord.mThresholdTime1, value, 0, 100); }
void MixerModel::setThresholdTime2 (int32_t value) { set (mRecord.mThresholdTime2, value, 0, 100); }
void MixerModel::setCompressorThresholdDb (int32_t value) { set (mRecord.mCompressorThresholdDb, value, -32, 0); }
void MixerModel::setCompressorRatio (int32_t value) { set (mRecord.mCompressorRatio, value, 0, 14); }
void MixerModel::setCompressorValue1 (int32_t value) { set (mRecord.mCompressorValue1, value, 1, 100); }
void MixerModel::setCompressorValue2 (int32_t value) { set (mRecord.mCompressorValue2, value, 1, 100); }
void MixerModel::setCompressorGain (int32_t value) { set (mRecord.mCompressorGain, value, 0, 32); }
void MixerModel::setTripleValue1 (int32_t value) { set (mRecord.mTripleValue1, value, 0, 250); }
void MixerModel::setTripleValue2 (int32_t value) { set (mRecord.mTripleValue2, value, 1, 100); }
void MixerModel::setTripleValue3 (int32_t value) { set (mRecord.mTripleValue3, value, 0, 4); }
void MixerModel::setLowCut (int32_t value) { set (mRecord.mLowCut, value, 0, 2); }
// Effect selection B has no range of its own.
void MixerModel::setEffectB (int32_t value) { set (mRecord.mEffectB, value, INT32_MIN, INT32_MAX); }

void MixerModel::setStripMute (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->mute, value, 0, 1);
}
void MixerModel::setStripLink (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->link, value, 0, 1);
}
void MixerModel::setStripSolo (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->solo, value, 0, 1);
}
void MixerModel::setStripSelector (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->selector, value, 0, 2);
}
void MixerModel::setStripLevel (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->level, value, 0, 127);
}
void MixerModel::setStripTrim (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->trim, value, 0, 30);
}
void MixerModel::setStripFader (int32_t s, int32_t value)
{
    if (MixerStrip* p = strip (s))
        set (p->fader, value, 0, 146);
}
