#include "app/DeviceModels.h"

#include <fmt/format.h>

namespace
{
struct Model
{
    uint32_t productId;
    const char* name;
    const char* code;
};

constexpr Model models[] = {
    { 4, "Vessik", "VS" },
    { 6, "Ombrel", "OMKeys" },
    { 8, "Korrim", "KR" },
    { 10, "Ardelon", "AL" },
    { 12, "Brenvik", "BV" },
    { 14, "Vessik MKII", "VSmkII" },
    { 16, "Korrim MKII", "KRmkII" },
    { 18, "Undefined", "Undefined" },
    { 20, "Faltrum", "FL" },
    { 22, "Ardelon MKII", "ALmkII" },
    { 25, "Strandel", "SD" },
    { 27, "Vorrick", "VR" },
    { 28, "Faltrum Keys", "FLKeys" },
};

const Model* findModel (uint32_t productId)
{
    for (const auto& m : models)
        if (m.productId == productId)
            return &m;
    return nullptr;
}
} // namespace

const char* getDeviceTypeName (uint32_t productId)
{
    const auto* m = findModel (productId);
    return m != nullptr ? m->name : "Undefined";
}

const char* getDeviceModelCode (uint32_t productId)
{
    const auto* m = findModel (productId);
    return m != nullptr ? m->code : "Undefined";
}

int validateProductId (int productId) { return productId > 0 && findModel ((uint32_t) productId) != nullptr ? productId : 0; }

const char* toString (EngineDeviceStatus status)
{
    switch (status)
    {
        case EngineDeviceStatus::Initializing: return "Initializing";
        case EngineDeviceStatus::MeasuringLatency: return "MeasuringLatency";
        case EngineDeviceStatus::Idle: return "Idle";
        case EngineDeviceStatus::Streaming: return "Streaming";
        case EngineDeviceStatus::CommunicationFault: return "CommunicationFault";
        case EngineDeviceStatus::LatencyMeasurementTimeout: return "LatencyMeasurementTimeout";
        case EngineDeviceStatus::LatencyMeasurementInconsistentResults: return "LatencyMeasurementInconsistentResults";
        case EngineDeviceStatus::LatencyMeasurementResultAboveLimit: return "LatencyMeasurementResultAboveLimit";
        case EngineDeviceStatus::IncompatibleFirmwareVersion: return "IncompatibleFirmwareVersion";
    }
    return "unknown";
}

bool isFaultStatus (EngineDeviceStatus status)
{
    const auto v = (int32_t) status;
    return v >= 4 && v <= 8;
}

std::string ConnectedDeviceInfo::toString() const
{
    return fmt::format ("{}/{:x}/{}/{}", name.toStdString(), productId, osVersion.toStdString(), ::toString (status));
}
