#pragma once
// The instrument models the engine knows, keyed by USB product id, and the status of a device as
// the master reports it.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

/** Display name of a model; "Undefined" for ids without one. */
const char* getDeviceTypeName (uint32_t productId);
/** Short model code used in slave log file names; "Undefined" for ids without one. */
const char* getDeviceModelCode (uint32_t productId);
/** The id itself when the engine accepts it, else 0. */
int validateProductId (int productId);

enum class EngineDeviceStatus : int32_t
{
    Initializing = 0,
    MeasuringLatency = 1,
    Idle = 2,
    Streaming = 3,
    CommunicationFault = 4,
    LatencyMeasurementTimeout = 5,
    LatencyMeasurementInconsistentResults = 6,
    LatencyMeasurementResultAboveLimit = 7,
    IncompatibleFirmwareVersion = 8,
};

/** "Initializing" ... "IncompatibleFirmwareVersion"; "unknown" for any other value. */
const char* toString (EngineDeviceStatus status);
/** Values 4 to 8. */
bool isFaultStatus (EngineDeviceStatus status);

/** One row of the master's status table. */
struct ConnectedDeviceInfo
{
    juce::String name;
    uint32_t productId = 0;
    juce::String osVersion;
    EngineDeviceStatus status = EngineDeviceStatus::Initializing;

    /** name/productId in hex/osVersion/status, e.g. "Studio1/8/1.40/Streaming". */
    std::string toString() const;
};
