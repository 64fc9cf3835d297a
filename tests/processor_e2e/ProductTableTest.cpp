// The products each editor serves and the instrument protocol it speaks.
#include "ipc/RemoteDeviceClient.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (ProductTable, ProductsServedByEachEditor)
{
    const struct
    {
        const char* editor;
        std::set<int32_t> served;
        std::set<int32_t> products;
    } rows[] = {
        { "Korrim", { 8, 16 }, Korrim::KorrimAudioProcessor::productIds() },
        { "Ombrel", { 6 }, Vessik::OmbrelAudioProcessor::productIds() },
        { "Vessik", { 4, 14 }, Vessik::VessikAudioProcessor::productIds() },
        { "Faltrum", { 20, 28 }, Faltrum::FaltrumAudioProcessor::productIds() },
        { "Brenvik", { 12 }, Brenvik::BrenvikAudioProcessor::productIds() },
        { "Ardelon", { 10, 22 }, Ardelon::ArdelonAudioProcessor::productIds() },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.products, r.served) << r.editor;

    // 112 for the drum machine and the synthesizers, 110 for the sampler and the effects unit.
    EXPECT_EQ (kSupportedDeviceProtocolVersion, 112);
    EXPECT_EQ (kSupportedDeviceProtocolVersionBrenvikArdelon, 110);
    EXPECT_EQ (RemoteDeviceClient::Options {}.supportedProtocolVersion, 112);
}
} // namespace
