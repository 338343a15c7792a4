#!/usr/bin/env python3
"""The include check: a table of includes with their verdicts, and a planted tree it must fail."""
import os
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes")
# The script has no .py name to import it by: its functions are read from a run of it as a module.
checker = types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="check_includes"))

# (file, included, allowed)
CASES = [
    ("mainwnd/MainFrame.cpp", "board/DrawWnd.h", True),
    ("app/Main.cpp", "mainwnd/MainFrame.h", True),
    ("board/DrawWnd.cpp", "mainwnd/MainFrame.h", False),        # up a floor
    ("record/RecordApp.cpp", "library/LeftWnd.h", False),       # sideways on one floor
    ("editor/Page.cpp", "courseware/View.h", False),            # sideways on one floor
    ("courseware/View.cpp", "library/Index.h", True),
    ("skin/ZBSkinBase.cpp", "media/Tramino.h", True),
    ("skin/ZBSkinBase.cpp", "media/src/Player.h", False),       # the engine's inside
    ("media/src/Player.cpp", "media/src/Clip.h", True),
    ("media/src/Player.cpp", "platform/av/SoundOut.h", True),
    ("media/src/Player.cpp", "core/Log.h", False),              # the engine lies below core
    ("core/MediaFileKey.cpp", "media/Tramino.h", False),        # core skips the engine
    ("core/Log.cpp", "platform/sys/Files.h", True),
    ("core/Log.cpp", "skin/ZBSkinBase.h", False),
    ("platform/net/Server.cpp", "platform/sys/Files.h", True),
    ("platform/sys/Files.cpp", "platform/net/Server.h", False),
    ("platform/ui/window/Wnd.cpp", "platform/av/Surface.h", True),
    ("platform/av/Surface.cpp", "platform/ui/window/Wnd.h", False),
    ("platform/ui/window/Wnd.cpp", "platform/devices/Tablet.h", False),
    ("platform/base/Utf.cpp", "core/Log.h", False),
    ("dog/VelmarDoApp.cpp", "crashdump/CrashHandler.h", True),
    ("dog/VelmarDoApp.cpp", "core/Log.h", True),
    ("dog/VelmarDoApp.cpp", "app/VelmarWeiKeApp.h", False),
    ("tools/velmarexport/Main.cpp", "editor/export/Job.h", True),
    ("tools/velmarexport/Main.cpp", "media/src/Exporter.h", False),
    ("tools/obs32/Main.cpp", "tools/quorbel/Quorbel.h", False),  # another program
    ("library/LeftWnd.cpp", "dog/VelmarDoApp.h", False),
    ("library/LeftWnd.cpp", "crashdump/CrashHandler.h", False),
]


class Verdicts(unittest.TestCase):
    def test_table(self):
        for path, included, allowed in CASES:
            with self.subTest(path=path, included=included):
                source = checker.folder_of(path)
                target = checker.folder_of(included)
                why = checker.verdict(source, target, included)
                self.assertEqual(why is None, allowed, why)


class PlantedTree(unittest.TestCase):
    def test_an_up_include_fails_naming_file_and_line(self):
        with tempfile.TemporaryDirectory() as tree:
            files = {
                "core/Good.cpp": '#include "platform/sys/Files.h"\n',
                "board/Planted.cpp": '// planted\n#include <vector>\n#include "mainwnd/MainFrame.h"\n',
                "tests/board/AnyTest.cpp": '#include "app/Anything.h"\n',  # tests are not read
            }
            for path, text in files.items():
                os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(tree, path), "w") as f:
                    f.write(text)
            run = subprocess.run([sys.executable, SCRIPT, tree], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout)
            self.assertIn('board/Planted.cpp:3: includes "mainwnd/MainFrame.h"', run.stdout)
            self.assertNotIn("tests/", run.stdout)
            self.assertNotIn("core/Good.cpp", run.stdout)


if __name__ == "__main__":
    unittest.main()
