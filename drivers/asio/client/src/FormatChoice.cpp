// The stream format proposed for a rate, and the format last applied at each rate.
#include "asio_client/QVWinDevice.h"

#include "asio_common/AsioRegistry.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace asio_client
{

namespace
{
constexpr int32_t kFramesPerMs[kRateIndexes] = { 32, 45, 48, 89, 96, 177, 192 };

uint32_t bandwidth (int channels, int widthIndex, int rateIndex, uint32_t limit)
{
    if (widthIndex < 0 || widthIndex >= kWidthIndexes || rateIndex < 0 || rateIndex >= kRateIndexes)
        return limit;
    const uint32_t bytes = widthIndex == 0 ? 2 : widthIndex == 3 ? 4 : 3;
    return uint32_t (channels) * bytes * uint32_t (kFramesPerMs[rateIndex]);
}

std::unique_ptr<asio_common::AsioRegistry> lastFormatKey (asio_common::AsioRegistry* settings, uint32_t rate)
{
    if (!settings)
        return nullptr;
    char name[128];
    std::snprintf (name, sizeof name, "Last_%d", int (rate));
    return std::unique_ptr<asio_common::AsioRegistry> (settings->child (name));
}

struct Choice
{
    int config = 0, wi = 0, ci = 0, wo = 0, co = 0;
};
} // namespace

void QVWinDevice::writeLastFormat (asio_common::AsioRegistry* settings)
{
    auto key = lastFormatKey (settings, mStreamFormat.rate);
    if (!key || !asio_common::AsioRegistry::ensureKey (key->path()))
        return;
    key->writeDword ("IN_CHA", int32_t (mStreamFormat.inChannels));
    key->writeDword ("IN_RES", int32_t (mStreamFormat.inRes));
    key->writeDword ("OUT_CHA", int32_t (mStreamFormat.outChannels));
    key->writeDword ("OUT_RES", int32_t (mStreamFormat.outRes));
    key->writeDword ("CONFIG", int32_t (mStreamFormat.uConfiguration));
}

bool QVWinDevice::chooseStreamFormat (int rate, bool* changed, StreamFormat* result, asio_common::AsioRegistry* settings)
{
    if (changed)
        *changed = false;
    // The format last used at this rate.
    bool haveCandidate = false;
    int32_t inCh = 0, inRes = 0, outCh = 0, outRes = 0, config = 0;
    if (auto key = lastFormatKey (settings, uint32_t (rate)))
        haveCandidate = key->readDword ("IN_CHA", &inCh, 0) && key->readDword ("IN_RES", &inRes, 0) &&
                        key->readDword ("OUT_CHA", &outCh, 0) && key->readDword ("OUT_RES", &outRes, 0) &&
                        key->readDword ("CONFIG", &config, 0);

    StreamSettings state;
    if (!readStreamState (reinterpret_cast<uint8_t*> (&state)) || !canSampleRate (rate))
        return false;

    auto table = std::make_unique<FormatTable>();
    buildFormatTable (*table, floatFormatFlag());
    const int r = indexForRate (rate);
    const uint32_t limit = mIsUsb2 ? kUsb2Limit : kUsb1Limit;
    int64_t best = 0;
    Choice choice;
    bool chosen = false;
    for (int i = 0; i < table->configurations; ++i)
    {
        FormatBlock& b = table->block[i];
        for (int w = 0; w < kWidthIndexes; ++w)
            for (int n = 1; n <= kTableChannels; ++n)
            {
                const bool play = b.playback[r][w][n - 1] != 0, rec = b.recording[r][w][n - 1] != 0;
                b.playbackScore[r][w][n - 1] = play ? (w + 1) * n : 1;
                b.playbackBonus[r][w][n - 1] = play && uint32_t (n) == state.channels.outChannels ? 100 : 0;
                b.recordingScore[r][w][n - 1] = rec ? (w + 1) * n : 1;
                b.recordingBonus[r][w][n - 1] = rec && uint32_t (n) == state.channels.inChannels ? 100 : 0;
            }
        for (int ci = kTableChannels; ci >= 1; --ci)
            for (int wi = kWidthIndexes - 1; wi >= 0; --wi)
            {
                const bool rec = b.recording[r][wi][ci - 1] != 0;
                for (int co = kTableChannels; co >= 1; --co)
                    for (int wo = kWidthIndexes - 1; wo >= 0; --wo)
                    {
                        const bool play = b.playback[r][wo][co - 1] != 0;
                        int64_t score = int64_t (b.recordingScore[r][wi][ci - 1]) * b.playbackScore[r][wo][co - 1];
                        if (wi == wo && rec && play)
                            score *= 4;
                        const int64_t bonus = int64_t (b.recordingBonus[r][wi][ci - 1]) * b.playbackBonus[r][wo][co - 1];
                        if (bonus > 0)
                            score += bonus;
                        if (score <= best)
                            continue;
                        const uint32_t need = (rec ? bandwidth (ci, wi, r, limit) : 0) + (play ? bandwidth (co, wo, r, limit) : 0);
                        if (need <= limit)
                        {
                            best = score;
                            choice = { i, wi, ci, wo, co };
                            chosen = true;
                        }
                    }
            }
    }

    // The stored format wins when the device still offers it.
    if (haveCandidate && config >= 0 && config < table->configurations && inCh >= 0 && inCh <= kTableChannels && outCh >= 0 &&
        outCh <= kTableChannels && widthIndexForBits (inRes) >= 0 && widthIndexForBits (outRes) >= 0)
    {
        const FormatBlock& b = table->block[config];
        const int wi = widthIndexForBits (inRes), wo = widthIndexForBits (outRes);
        const bool inOk = inCh == 0 || b.recording[r][wi][inCh - 1];
        const bool outOk = outCh == 0 || b.playback[r][wo][outCh - 1];
        if (inOk && outOk)
        {
            best = 100;
            choice = { config, wi, inCh, wo, outCh };
            chosen = true;
        }
    }

    if (!chosen || best < 2)
        return false;
    const FormatBlock& b = table->block[choice.config];
    const bool recSet = choice.ci > 0 && b.recording[r][choice.wi][choice.ci - 1];
    const bool playSet = choice.co > 0 && b.playback[r][choice.wo][choice.co - 1];
    StreamFormat f;
    f.rate = uint32_t (rate);
    f.uConfiguration = uint32_t (choice.config);
    f.inChannels = recSet ? uint32_t (choice.ci) : 0;
    f.inRes = uint32_t (bitsForWidthIndex (recSet ? choice.wi : choice.wo));
    f.outChannels = playSet ? uint32_t (choice.co) : 0;
    f.outRes = uint32_t (bitsForWidthIndex (playSet ? choice.wo : choice.wi));
    if (result)
        *result = f;
    if (changed)
        *changed =
            !(f.inChannels == state.channels.inChannels && f.outChannels == state.channels.outChannels && f.inRes == state.channels.inRes &&
              f.outRes == state.channels.outRes && f.uConfiguration == state.channels.uConfiguration);
    return true;
}

} // namespace asio_client
