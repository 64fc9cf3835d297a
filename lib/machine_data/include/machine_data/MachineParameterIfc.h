#pragma once

/** The side of a host parameter that a data object talks to. The plug-in's `MachineParameter`
    implements it; the data object neither owns nor outlives-checks it (bindings last as long as the
    processor that made them). */
class MachineParameterIfc
{
public:
    virtual ~MachineParameterIfc() = default;

    /** The instrument (or the editor) changed the bound value: take it as the parameter's new
        normalised value and tell the host. Callable from any thread. */
    virtual void setValueFromMachine (float normalisedValue) = 0;
};
