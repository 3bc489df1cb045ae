"""The config emitter's schema checks: each names the file and line."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("KESTREL_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "../../.."))
GENERATE = os.path.join(ROOT, "tools", "codegen", "generate.py")


def run(text):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "units.schema")
        with open(path, "w") as f:
            f.write(text)
        p = subprocess.run([sys.executable, "-B", GENERATE, "--family", "config", "--out-dir", d, path],
                           capture_output=True, text=True)
        return p.returncode, p.stderr, sorted(os.listdir(d))


class ConfigEmitterTest(unittest.TestCase):
    def test_good_schema_writes_units_and_registry(self):
        rc, err, files = run("slot 1 A\ntable A row=ARow\n  column id int key\n  column v float[]\n"
                             "table B row=BRow unloaded\n  column a int key\n  column b int key\n")
        self.assertEqual(rc, 0, err)
        for name in ("units.gen.h", "units.gen.cpp", "registry.gen.inc", "registry.gen.cpp", "tables_fwd.gen.h"):
            self.assertIn(name, files)

    def test_refusals_name_the_place(self):
        cases = [
            ("table A row=ARow unloaded\n  column id float key\n", ":1: error:", "one int key"),
            ("table A row=ARow unloaded\n  column a string key\n  column b int key\n", ":1: error:", "one string key"),
            ("table A row=ARow unloaded\n  column id int\n", ":1: error:", "has: none"),
            ("table A row=ARow unloaded\n  column id int key\n  column x blob\n", ":3: error:", "unknown column type"),
            ("table A row=ARow unloaded\n  column id int key\n  column id int\n", ":3: error:", "id"),
            ("table A row=ARow\n  column id int key\n", ":1: error:", "no registry slot"),
            ("slot 1 A\nslot 3 B\n", ":2: error:", "2 is missing"),
            ("slot 1 A\ntable A row=ARow unloaded\n  column id int key\n", ":2: error:", "unloaded"),
            ("table A row=A unloaded\n  column id int key\n", ":1: error:", "row type name"),
        ]
        for text, where, needle in cases:
            rc, err, _ = run(text)
            self.assertNotEqual(rc, 0, text)
            self.assertIn(where, err, text)
            self.assertIn(needle, err, text)


if __name__ == "__main__":
    unittest.main()
