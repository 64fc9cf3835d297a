#pragma once

#include "ardelon_storage/ArdelonValueFormatters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class MachineDataObject;

namespace Ardelon
{

enum ParameterGroup : std::int32_t
{
    groupPreset = 0,
    groupSettings = 1,
    groupSource = 2, // a control source or a reserved entry: no storage
};

enum ParameterKind : std::int32_t
{
    kindBipolar = 0,     // 16384 is the centre
    kindDestination = 1, // storage index of a modulation target times 256
    kindList = 2,
    kindUnipolar = 3,
    kindToggle = 4,
};

/** A row's raw range, in device units. */
struct ParameterRange
{
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
    std::int32_t step;
    std::int32_t coarseStep;
};

/** Msb and lsb controller numbers; -1 where absent. */
struct MidiControllerPair
{
    std::int16_t msb;
    std::int16_t lsb;
};

constexpr std::size_t numParameters = 103;
constexpr std::size_t numTlIds = 202;
constexpr std::size_t numPresetValues = 47;

/** One value the device knows: where it is stored, its object id, range, names and texts. */
class Parameter
{
public:
    Parameter (std::int32_t group, std::int32_t id, std::int32_t storageIndex, std::int32_t storageOffset, std::int32_t storageSize,
               std::int32_t kind, ParameterRange range, bool highResolution, MidiControllerPair midiControllers, std::int32_t midiCc,
               std::int32_t tlId, bool lfoDestination, bool envDestination, bool controlInDestination, std::string longName,
               std::string shortName, std::string sectionName, ParameterFormatter formatter, ParameterFormatter formatterLong,
               ParameterValidator validator);
    Parameter (const Parameter&) = delete;
    Parameter& operator= (const Parameter&) = delete;

    virtual ~Parameter();
    virtual std::int32_t getId() const { return id; }
    virtual std::int32_t getStorageIndex() const { return storageIndex; }
    virtual std::int32_t getGroup() const { return group; }
    virtual std::int32_t getKind() const { return kind; }
    virtual ParameterRange getRange() const { return range; }
    virtual bool isHighResolution() const { return highResolution; }
    virtual std::string getShortName() const { return shortName; }
    virtual std::string getLongName() const { return longName; }
    virtual std::string getSectionName() const { return sectionName; }
    virtual std::string getShortNameUpper() const { return shortNameUpper; }
    virtual std::string getLongNameUpper() const { return longNameUpper; }
    virtual std::string getSectionNameUpper() const { return sectionNameUpper; }
    virtual MidiControllerPair getMidiControllers() const { return midiControllers; }
    virtual std::int32_t getMidiCc() const { return midiCc; }
    virtual bool isValid (std::int32_t value) const;
    virtual bool isLfoDestination() const { return lfoDestination; }
    virtual bool isEnvDestination() const { return envDestination; }
    virtual bool isControlInDestination() const { return controlInDestination; }
    /** The text of a value as `length` bytes: the text, then zero bytes; "ERR" for a rejected value. */
    virtual std::string formatValue (std::int32_t value, std::size_t length) const;
    virtual std::string formatValueLong (std::int32_t value, std::size_t length) const;
    /** The value one increment on; a rejected value gives the default. Wrapping stays on the step grid. */
    virtual std::int32_t stepValue (std::int32_t value, std::int32_t increment, bool wrap) const;
    virtual std::int32_t getTlId() const { return tlId; }
    virtual std::int32_t getStorageOffset() const { return storageOffset; }
    virtual std::int32_t getStorageSize() const { return storageSize; }

private:
    std::string format (const ParameterFormatter& with, std::int32_t value, std::size_t length) const;

    const std::int32_t group;
    const std::int32_t id;
    const std::int32_t storageIndex;
    const std::int32_t storageOffset;
    const std::int32_t storageSize;
    const std::int32_t kind;
    const ParameterRange range;
    const bool highResolution;
    const MidiControllerPair midiControllers;
    const std::int32_t midiCc;
    const std::int32_t tlId;
    const bool lfoDestination;
    const bool envDestination;
    const bool controlInDestination;
    const std::string longName;
    const std::string shortName;
    const std::string sectionName;
    const std::string longNameUpper;
    const std::string shortNameUpper;
    const std::string sectionNameUpper;
    const ParameterFormatter formatter;
    const ParameterFormatter formatterLong;
    const ParameterValidator validator;
};

/** The 103 rows by logical id. The rows are built on first use, so a static initialiser of any unit
    may read them; afterwards they never change and are read without locks. */
struct ParameterTable
{
    const Parameter& operator[] (std::size_t logicalId) const { return rows()[logicalId]; }
    static constexpr std::size_t size() { return numParameters; }
    const Parameter* begin() const { return rows().data(); }
    const Parameter* end() const { return rows().data() + numParameters; }

private:
    static const std::array<Parameter, numParameters>& rows();
};
inline constexpr ParameterTable parameterTable {};

/** Preset storage index to logical id (and -1 to 0); `at` of a missing key throws std::out_of_range. */
struct ParameterIdMap
{
    std::int32_t at (std::int32_t storageIndex) const;
    bool contains (std::int32_t storageIndex) const { return map().count (storageIndex) != 0; }
    std::size_t size() const { return map().size(); }
    std::map<std::int32_t, std::int32_t>::const_iterator begin() const { return map().begin(); }
    std::map<std::int32_t, std::int32_t>::const_iterator end() const { return map().end(); }

private:
    static const std::map<std::int32_t, std::int32_t>& map();
};
inline constexpr ParameterIdMap parameterIdMap {};

/** Logical id of each device object id 0 to 201 (0 where no row has it). */
extern const std::array<std::int32_t, numTlIds> tlIdToLogicalParamId;

/** The entry of tlIdToLogicalParamId; outside 0 to 201 a diagnostic on standard output and 0. */
std::int32_t getLogicalParamIdFromTlId (std::int32_t tlId);

/** The destination name formatter: long name when the buffer is longer than 8 bytes, else short name;
    the last byte of the buffer is 0. Throws std::out_of_range for a storage index without a row. */
void findParameterName (char* buffer, std::size_t length, std::int32_t value);

/** A knob's range of a registered parameter, in shown units. */
struct DisplayRange
{
    double min = 0.0;
    double max = 0.0;
    double defaultValue = 0.0;
    double step = 1.0;
    bool highResolution = false;
};

/** The display range of the parameter registered under the identifier (its parameter number is its
    logical id); the empty range of step 1 for an identifier the object does not know. */
DisplayRange getParameterRange (const MachineDataObject& object, const juce::Identifier& id);

/** The row of a logical id; ids outside the table take row 0. */
const Parameter& getParameter (std::int32_t logicalId);

} // namespace Ardelon
