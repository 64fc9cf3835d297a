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

# Helpers with one home, target guards and product facts: each breach in a tree that holds the homes.
HOMES = {
    "lib/zandorix_util/include/zandorix/ByteOrder.h":
        "constexpr std::uint32_t readBe32 (const std::uint8_t* p) { return p[0]; }\n"
        "inline void writeBe16 (std::uint8_t* p, std::uint16_t v) { p[0] = v; }\n",
    "platform/win32/base/include/win32/AsciiCase.h":
        "inline std::string asciiLower (std::string s) { return s; }\n"
        "inline bool asciiEqualNoCase (const std::string& a, const std::string& b) { return a == b; }\n",
    "tests/support/src/TestUtil.cpp":
        "bool waitUntil (const std::function<bool()>& predicate, int timeoutMs)\n{\n"
        "    while (!predicate())\n        std::this_thread::sleep_for (std::chrono::milliseconds (1));\n    return true;\n}\n",
    "tests/support/src/TemporaryHome.cpp": 'TemporaryHome::TemporaryHome() { ::setenv ("HOME", "/tmp/x", 1); }\n',
    "drivers/usbdriver/interface/include/usbdriver/ProductInfo.h":
        "constexpr bool isKorrim (int productId) { return productId == 8 || productId == 16; }\n",
    "simulator/usb/src/Instrument.cpp": "bool drum (const Kind& kind) { return kind.productId == 8; }\n",
    "cmake/TlFolders.cmake": "function(tl_have out)\n  if(NOT TARGET ${t})\n  endif()\nendfunction()\n",
    # Uses of the homes, and names that only look like them, are no copies.
    "lib/ipc/src/Uses.cpp":
        "#include \"zandorix/ByteOrder.h\"\n"
        "uint32_t seq (const uint8_t* p) { return Zandorix::readBe32 (p); } // a readBe32 (p) copy in a comment\n"
        "uint16_t readBe16Field (const uint8_t* p);\n"
        "bool sameModel (const Device& d) { return d.productId == other.productId || d.productId == 0; }\n",
    "lib/ipc/tests/UsesTest.cpp":
        "bool waitForOpen (Rig& rig) { return tltest::waitUntil ([&] { return rig.open(); }); }\n"
        "void settle() { std::this_thread::sleep_for (std::chrono::milliseconds (5)); }\n"
        "int waitExit (pid_t pid) { int s; while (waitpid (pid, &s, WNOHANG) == 0) std::this_thread::sleep_for (1ms); return s; }\n"
        "TEST (Uses, Product) { EXPECT_EQ (row.productId == 8, true); }\n",
    "lib/ipc/CMakeLists.txt": "if(NOT TL_BUILD_GUI)\n  return()\nendif()\nadd_library(x STATIC $<TARGET_FILE:y>)\n",
}

HOME_CASES = [
    ("homes and their uses", {}, None),
    ("a byte-order reader copied into lib/ipc",
     {"lib/ipc/src/Packet.cpp": "namespace\n{\nuint32_t readBe32 (const uint8_t* p)\n{\n    return p[0] << 24;\n}\n}\n"},
     "lib/ipc/src/Packet.cpp:3: readBe32 defined beside its home zandorix/ByteOrder.h"),
    ("a big-endian writer under another spelling",
     {"lib/machine_data/src/Block.cpp": "static inline void writeBigEndian16 (uint8_t* p, uint16_t v) { p[0] = v >> 8; }\n"},
     "lib/machine_data/src/Block.cpp:1: writeBigEndian16 defined beside its home"),
    ("a byte-order lambda",
     {"applications/engine/src/Slave.cpp": "void f()\n{\n    auto readBe16 = [] (const uint8_t* p) { return p[0]; };\n}\n"},
     "applications/engine/src/Slave.cpp:3: readBe16 defined beside its home"),
    ("an ASCII case fold of its own",
     {"platform/kernel/src/Names.cpp": "std::string asciiLower (std::string s) { return s; }\n"},
     "platform/kernel/src/Names.cpp:1: asciiLower defined beside its home win32/AsciiCase.h"),
    ("a stand-in folding case with the C library",
     {"platform/win32/sync/src/Profile.cpp":
          "bool same (char a, char b) { return std::tolower (static_cast<unsigned char> (a)) == b; }\n"},
     "platform/win32/sync/src/Profile.cpp:1: a case fold of the C library in a stand-in"),
    ("a wait loop in a driver test",
     {"drivers/usbdriver/src/tests/KernelTests.cpp":
          "template <typename Condition>\nbool waitUntil (Condition condition, int ms = 30000)\n{\n"
          "    for (int i = 0; i < ms && !condition(); ++i)\n"
          "        std::this_thread::sleep_for (std::chrono::milliseconds (1));\n    return condition();\n}\n"},
     "drivers/usbdriver/src/tests/KernelTests.cpp:2: waitUntil waits for a condition in a loop over sleep_for beside its home"),
    ("a wait loop as a rig's method",
     {"tests/ipc_e2e/Rig.h":
          "struct Rig\n{\n    bool waitFor (const std::function<bool()>& done, int ms = 3000)\n    {\n"
          "        while (!done())\n            std::this_thread::sleep_for (std::chrono::milliseconds (5));\n"
          "        return true;\n    }\n};\n"},
     "tests/ipc_e2e/Rig.h:3: waitFor waits for a condition in a loop over sleep_for"),
    ("a wait under another name",
     {"applications/engine/tests/SlaveRig.cpp":
          "bool eventuallyTrue (const std::function<bool()>& predicate, int timeoutMs)\n{\n"
          "    for (int waited = 0; waited < timeoutMs; waited += 5)\n    {\n        if (predicate())\n            return true;\n"
          "        std::this_thread::sleep_for (std::chrono::milliseconds (5));\n    }\n    return predicate();\n}\n"},
     "applications/engine/tests/SlaveRig.cpp:1: eventuallyTrue waits for a condition in a loop over sleep_for"),
    ("a temporary home of a test's own",
     {"lib/gui_machine/tests/HomeTest.cpp": 'struct PrivateHome\n{\n    PrivateHome() { ::setenv ("HOME", "/tmp/h", 1); }\n};\n'},
     "lib/gui_machine/tests/HomeTest.cpp:3: HOME set beside its home support/TemporaryHome.h"),
    ("a target guard in a folder",
     {"applications/control_panel/tests/CMakeLists.txt": "tl_add_test(NAME a)\nif(TARGET tl_control_panel_gui AND TARGET b)\nendif()\n"},
     "applications/control_panel/tests/CMakeLists.txt:2: if(TARGET ...) outside cmake/"),
    ("a negated target guard in an included CMake file",
     {"drivers/usbdriver/src/tests/iso.cmake": "# if(TARGET x) in a comment is fine\n  if (NOT TARGET tl_usbdriver)\nendif()\n"},
     "drivers/usbdriver/src/tests/iso.cmake:2: if(TARGET ...) outside cmake/"),
    ("a target test inside a condition",
     {"lib/gui_korrim/CMakeLists.txt": "add_library(x)\nif(TL_BUILD_TESTS AND TARGET tl_korrim_editor_rig)\nendif()\n"},
     "lib/gui_korrim/CMakeLists.txt:2: if(TARGET ...) outside cmake/"),
    ("a deferred call",
     {"bench/graphs/CMakeLists.txt": "function(f)\nendfunction()\ncmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL f)\n"},
     "bench/graphs/CMakeLists.txt:3: a deferred call"),
    ("a product id compared with a literal",
     {"applications/engine/src/slave/Client.cpp":
          "bool firstGeneration (int32_t productId)\n{\n    return productId == 4 || productId == 6;\n}\n"},
     "applications/engine/src/slave/Client.cpp:3: product id compared with the literal 4 (read the fact from ProductInfo)"),
    ("a member product id against a hexadecimal literal, either way round",
     {"applications/control_panel/src/Combo.cpp": "bool drum (const Row& row) { return 0x10 != row.productId; }\n"},
     "applications/control_panel/src/Combo.cpp:1: product id compared with the literal 0x10"),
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

    def test_homes(self):
        for name, extra, expected in HOME_CASES:
            with self.subTest(name):
                code, out = run_checker({**BASE, **HOMES, **extra})
                if expected is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(expected, out)
                    # that breach alone (on its file), then the summary
                    breaches = out.splitlines()[:-1]
                    self.assertTrue(all(b.startswith(expected.split(":")[0] + ":") for b in breaches), out)


if __name__ == "__main__":
    unittest.main()
