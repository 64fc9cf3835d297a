#!/usr/bin/env python3
"""Runs scripts/check-layout on small trees, each with one breach of the house layout (or none)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layout")

# A tree that keeps every rule: the layers, a simulator, test code and the shared win32/ prefix.
BASE = {
    "platform/kernel/include/kernel/Ke.h": "",
    "platform/usb/include/usb/UsbBus.h": '#include "kernel/Ke.h"\n',
    "platform/win32/base/include/win32/Types.h": "",
    "platform/win32/device/include/win32/Device.h": '#include "win32/Types.h"\n',
    "platform/devhost/src/Host.cpp": '#include "sim_usb/Instrument.h"\n#include "kernel/Ke.h"\n',
    "drivers/usbdriver/src/Driver.cpp": '#include "kernel/Ke.h"\n#include "Private.h"\n#include <vector>\n',
    "drivers/usbdriver/src/Private.h": "",
    "lib/ipc/include/ipc/IpcSocket.h": "#include <juce_core/juce_core.h>\n",
    "lib/ipc/src/IpcSocket.cpp": '#include "ipc/IpcSocket.h"\n#include "win32/Device.h"\n',
    "lib/ipc/tests/IpcSocketTest.cpp": '#include "ipc/IpcSocket.h"\n#include "TestRig.h"\n#include "sim_usb/Instrument.h"\n',
    "lib/ipc/tests/TestRig.h": '#include "support/TestUtil.h"\n',
    "simulator/usb/include/sim_usb/Instrument.h": '#include "usb/UsbBus.h"\n',
    "tests/support/include/support/TestUtil.h": "",
    "tests/ipc_e2e/Rig.cpp": '#include "TestRig.h"\n',
    "CMakeLists.txt": "# no file(CREATE_LINK) here\n",
}

# (name, files added or replaced, text the report must hold); None: the tree must pass.
CASES = [
    ("clean tree", {}, None),
    ("lib reaches the kernel", {"lib/ipc/src/Bad.cpp": '// first\n#include "kernel/Ke.h"\n'},
     "lib/ipc/src/Bad.cpp:2: \"kernel/Ke.h\": lib/ and applications/ reach the drivers only through platform/win32"),
    ("application reaches the USB bus", {"applications/engine/src/Main.cpp": '#include "usb/UsbBus.h"\n'},
     "applications/engine/src/Main.cpp:1:"),
    ("driver includes JUCE", {"drivers/usbdriver/src/Bad.cpp": "#include <juce_core/juce_core.h>\n"},
     "drivers/usbdriver/src/Bad.cpp:1: drivers and zqcore never include JUCE"),
    ("zqcore includes a lib header", {"libraries/zqcore/src/core.cpp": '#include "ipc/IpcSocket.h"\n'},
     "libraries/zqcore/src/core.cpp:1: \"ipc/IpcSocket.h\": drivers and zqcore never include lib/"),
    ("product includes the simulator", {"lib/ipc/src/Sim.cpp": '#include "sim_usb/Instrument.h"\n'},
     "lib/ipc/src/Sim.cpp:1: \"sim_usb/Instrument.h\": product code never includes simulator headers"),
    ("product includes test support", {"lib/ipc/src/T.cpp": '#include "support/TestUtil.h"\n'},
     "lib/ipc/src/T.cpp:1: \"support/TestUtil.h\": product code never includes test headers"),
    ("one prefix in two folders", {"lib/machine_data/include/ipc/Extra.h": ""},
     "lib/ipc/include, lib/machine_data/include: the prefix ipc/ lives in more than one folder"),
    ("simulator prefix without sim_", {"simulator/korrim/include/korrim/Store.h": ""},
     "simulator/korrim/include: simulator prefix korrim/ does not start with sim_"),
    ("sim_ prefix outside the simulator", {"lib/ipc/include/sim_ipc/Fake.h": ""},
     "lib/ipc/include: prefix sim_ipc/ starts with sim_ outside simulator/"),
    ("header without a prefix", {"lib/ipc/include/Loose.h": ""},
     "lib/ipc/include/Loose.h: a header directly under include/"),
    ("header that no root reaches", {"lib/ipc/src/Far.cpp": '#include "Private.h"\n'},
     "lib/ipc/src/Far.cpp:1: \"Private.h\" does not resolve through an include root"),
    ("ambiguous test header", {"tests/processor_e2e/TestRig.h": "", "tests/vst2_e2e/Run.cpp": '#include "TestRig.h"\n'},
     "tests/vst2_e2e/Run.cpp:1: \"TestRig.h\" resolves through more than one include root"),
    ("Source folder", {"lib/plugin_base/Source/Thing.cpp": ""}, "lib/plugin_base/Source/Thing.cpp: a Source/ folder"),
    ("nested folder", {"lib/ipc/ipc/Thing.h": ""}, "lib/ipc/ipc/Thing.h: nested ipc/ipc/ folder"),
    ("configure-time link", {"lib/ipc/CMakeLists.txt": 'file(CREATE_LINK "a" "b" SYMBOLIC)\n'},
     "lib/ipc/CMakeLists.txt:1: a link made at configure time"),
]


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as fh:
                fh.write(text)
        r = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr


class CheckLayoutTest(unittest.TestCase):
    def test_cases(self):
        for name, extra, expected in CASES:
            with self.subTest(name):
                code, out = run_checker({**BASE, **extra})
                if expected is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
