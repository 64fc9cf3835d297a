// TandemlinkMidiDriver's entry: the port class adapter driver, its device start and the MIDI ports it
// installs on the USB driver's MIDI child device.
#pragma once

#include "portcls/Port.h"

class USBMidiAdapter;

namespace MidiDriver
{

constexpr const char* kVersionText = "2.9.96.2";

using MiniportCreator = NTSTATUS (*) (PUNKNOWN* miniport, const GUID& classId, PUNKNOWN outerUnknown, POOL_TYPE poolType);

NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
void DriverUnload (PDRIVER_OBJECT driver);
NTSTATUS AddDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice);
NTSTATUS StartDevice (PDEVICE_OBJECT device, PIRP irp, PRESOURCELIST resources);

// The physical device beneath `device`, referenced, or null.
PDEVICE_OBJECT KeGetPdoFromFdo (PDEVICE_OBJECT device);
// The device's adapter with one reference for the caller, or null; takes over the caller's
// reference on `physicalDevice` (also when it fails).
USBMidiAdapter* createMidiPorts (PDEVICE_OBJECT device, PDEVICE_OBJECT physicalDevice, PIRP irp);
// Runs on a new miniport before its port is initialised and registered; a failure ends the install
// with its status, the port unregistered.
using MiniportPreparer = NTSTATUS (*) (PUNKNOWN miniport, PVOID context);

// Makes a port of the class with a miniport from `creator` (the library's when null), prepares the
// miniport, initialises the port and registers it under `referenceString`. *miniport gets the
// miniport, referenced, whenever one was made.
NTSTATUS installMidiPort (PDEVICE_OBJECT device, PIRP irp, PCWSTR referenceString, const GUID& portClassId, MiniportCreator creator,
                          PUNKNOWN* miniport, MiniportPreparer prepare = nullptr, PVOID prepareContext = nullptr);

// The unload routine the port class library installed, saved at load (null until then).
PDRIVER_UNLOAD savedUnload();

} // namespace MidiDriver
