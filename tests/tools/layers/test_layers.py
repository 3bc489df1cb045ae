"""tools/layers.py on small source trees made in a temp folder."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.environ.get("KESTREL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "..")),
                      "tools", "layers.py")

TIERS = """\
interface: ui ui_*
game:      battle
base:      core
"""


class LayersTest(unittest.TestCase):
    def make_tree(self, libs, files=(), tiers=TIERS):
        """libs: {folder: cmake call}; files: {path: text}."""
        root = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", root])
        for folder, call in libs.items():
            os.makedirs(os.path.join(root, "src", folder), exist_ok=True)
            with open(os.path.join(root, "src", folder, "CMakeLists.txt"), "w") as f:
                f.write(call + "\n")
        for path, text in dict(files).items():
            os.makedirs(os.path.dirname(os.path.join(root, "src", path)), exist_ok=True)
            with open(os.path.join(root, "src", path), "w") as f:
                f.write(textwrap.dedent(text))
        with open(os.path.join(root, "tiers.txt"), "w") as f:
            f.write(tiers)
        return root

    def run_script(self, root, *args):
        return subprocess.run([sys.executable, "-B", SCRIPT, "--src", os.path.join(root, "src"),
                               "--tiers", os.path.join(root, "tiers.txt"), *args],
                              capture_output=True, text=True)

    GOOD = {
        "core": "kestrel_library(core)",
        "battle": "kestrel_library(battle DEPS core PRIVATE_LIBS dep::x)",
        "ui": "kestrel_library(ui DEPS battle core)",
        "ui/battle": "# the battle screens\nkestrel_library(ui_battle DEPS ui battle)",
    }

    def test_diagram_lists_levels_top_first(self):
        out = self.run_script(self.make_tree(self.GOOD), "--plain").stdout.splitlines()
        self.assertEqual([line.split()[:2] for line in out],
                         [["3", "ui_battle"], ["2", "ui"], ["1", "battle"], ["0", "core"]])
        # core is left out of the lists of those that link it; private libraries are no dependencies.
        self.assertTrue(out[2].rstrip().endswith("battle"), out[2])
        self.assertIn("-> ui battle", out[0])

    def test_diagram_groups_by_tier(self):
        out = self.run_script(self.make_tree(self.GOOD)).stdout.splitlines()
        self.assertEqual([line.split()[0] if not line.startswith(" ") else line.split()[1] for line in out],
                         ["interface", "ui_battle", "ui", "game", "battle", "base", "core"])

    def test_clean_tree_passes(self):
        r = self.run_script(self.make_tree(self.GOOD, {"battle/Game.cpp": '#include "core/Log.h"\n'}), "--check")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_what_breaks_the_order(self):
        cases = [
            ("a link from a lower tier to a higher one",
             dict(self.GOOD, battle="kestrel_library(battle DEPS core ui_hud)", **{"ui/hud": "kestrel_library(ui_hud DEPS core)"}),
             {}, "battle (game) links ui_hud, which is in the higher tier interface"),
            ("an include of a library that is not linked",
             self.GOOD, {"battle/sub/Game.cpp": '#include <vector>\n#include "ui/battle/Panel.h"\n'},
             "battle/sub/Game.cpp (battle) includes ui/battle/Panel.h of ui_battle"),
            ("a cycle", dict(self.GOOD, core="kestrel_library(core DEPS ui)"), {}, "cycle: battle -> core -> ui -> battle"),
            ("a library in no tier", dict(self.GOOD, net="kestrel_library(net DEPS core)"), {}, "net is in no tier"),
            ("an unknown dependency", dict(self.GOOD, battle="kestrel_library(battle DEPS core gone)"), {},
             "gone, which is no library"),
        ]
        for what, libs, files, message in cases:
            with self.subTest(what):
                r = self.run_script(self.make_tree(libs, files), "--check")
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(message, r.stderr)

    def test_a_sub_library_is_not_part_of_its_parent_folder(self):
        # ui/battle's own sources may include what ui_battle links, not only what ui links.
        files = {"ui/battle/Panel.cpp": '#include "battle/Game.h"\n', "ui/View.cpp": '#include "ui/battle/Panel.h"\n'}
        r = self.run_script(self.make_tree(self.GOOD, files), "--check")
        self.assertEqual(r.returncode, 1)
        self.assertIn("ui/View.cpp (ui) includes ui/battle/Panel.h", r.stderr)
        self.assertNotIn("Panel.cpp", r.stderr)

    def test_known_includes_are_let_through(self):
        files = {"battle/Game.h": '#include "ui/Hint.h"\n'}
        tiers = TIERS + "known-include: src/battle/Game.h ui/Hint.h\n"
        self.assertEqual(self.run_script(self.make_tree(self.GOOD, files, tiers), "--check").returncode, 0)


if __name__ == "__main__":
    unittest.main()
