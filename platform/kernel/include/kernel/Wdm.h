// The WDM kernel subset, simulated in user mode. Drivers include this one header.
#pragma once

#include "kernel/NtDef.h"
#include "kernel/Ke.h"
#include "kernel/Ex.h"
#include "kernel/Ob.h"
#include "kernel/Mm.h"
#include "kernel/Rtl.h"
#include "kernel/Zw.h"
#include "kernel/Io.h"
