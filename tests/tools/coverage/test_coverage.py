"""tools/coverage.py on a small gcovr JSON and source tree made in a temp folder."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.environ.get("KESTREL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "..")),
                      "tools", "coverage.py")


def fn(name, line, count):
    return {"name": name, "lineno": line, "execution_count": count}


def lines(*counts):
    return [{"line_number": i + 1, "count": c} for i, c in enumerate(counts)]


class CoverageReportTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", self.root])
        for folder, lib in (("src/ui", "ui"), ("src/platform", "platform"), ("src/platform/sdk", "platform_sdk")):
            os.makedirs(os.path.join(self.root, folder))
            with open(os.path.join(self.root, folder, "CMakeLists.txt"), "w") as f:
                f.write(f"kestrel_library({lib})\n")

    def report(self, files, allow=""):
        with open(os.path.join(self.root, "coverage.json"), "w") as f:
            json.dump({"files": files}, f)
        with open(os.path.join(self.root, "allow.txt"), "w") as f:
            f.write(allow)
        out = os.path.join(self.root, "report.txt")
        run = subprocess.run([sys.executable, "-B", SCRIPT, "coverage.json", "--src", "src", "--allow", "allow.txt",
                              "--out", out], cwd=self.root, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(out, encoding="utf-8") as f:
            return run, f.read()

    def test_instantiations_of_one_definition_count_as_one_function(self):
        run, text = self.report([{
            "file": "src/ui/List.h", "lines": lines(1, 0, 0, 1),
            "functions": [
                # One template at line 2: run through one of its three instantiations.
                fn("kestrel::ui::List<int>::Add(int)", 2, 0),
                fn("kestrel::ui::List<float>::Add(float)", 2, 4),
                fn("kestrel::ui::List<long>::Add(long)", 2, 0),
                # Another at line 3, none of its two instantiations run.
                fn("kestrel::ui::List<std::string>::Clear()", 3, 0),
                fn("kestrel::ui::List<int>::Clear()", 3, 0),
                fn("kestrel::ui::Plain()", 4, 0),
            ]}])
        row = next(l for l in text.splitlines() if l.startswith("ui "))
        self.assertEqual(row.split()[1:4], ["33.3%", "1/3", "6"])
        self.assertIn("kestrel::ui::List<int>::Clear()  [2 instantiations]", text)
        self.assertRegex(text, r"\n\s+4  kestrel::ui::Plain\(\)\n")
        self.assertNotIn("Add(", text.split("Functions no road executed")[1])
        self.assertIn("functions 33.3% executed (1 of 3, from 6 instantiations)", run.stdout)

    def test_platform_folders_stay_out_of_the_game_total(self):
        _, text = self.report([
            {"file": "src/ui/A.cpp", "lines": lines(1), "functions": [fn("a()", 1, 1)]},
            {"file": "src/platform/P.cpp", "lines": lines(0), "functions": [fn("p()", 1, 0)]},
            {"file": "src/platform/sdk/S.cpp", "lines": lines(0), "functions": [fn("s()", 1, 0)]},
        ])
        self.assertIn("game (all but engine, platform, peers): functions 100.0% executed (1 of 1,", text)
        self.assertIn("all of src/: functions 33.3% executed (1 of 3,", text)

    def test_the_allow_list_takes_a_definition_by_any_instantiation_and_needs_a_reason(self):
        files = [{"file": "src/ui/List.h", "lines": lines(0, 0), "functions": [
            fn("kestrel::ui::List<int>::Clear()", 1, 0), fn("kestrel::ui::List<long>::Clear()", 1, 0),
            fn("kestrel::ui::Other()", 2, 0)]}]
        _, text = self.report(files, "*List<long>::Clear() -- only the testers' panel clears it\n")
        self.assertIn("(1 allowed)", text)
        self.assertNotIn("Clear()", text.split("Functions no road executed")[1])
        self.assertIn("kestrel::ui::Other()", text)

        with open(os.path.join(self.root, "allow.txt"), "w") as f:
            f.write("src/ui/*\n")
        run = subprocess.run([sys.executable, "-B", SCRIPT, "coverage.json", "--src", "src", "--allow", "allow.txt"],
                             cwd=self.root, capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("needs ' -- reason'", run.stderr)

    def test_an_entry_whose_functions_all_ran_is_listed_as_no_longer_true(self):
        files = [{"file": "src/ui/Pad.cpp", "lines": lines(1, 0), "functions": [
            fn("kestrel::ui::Pad::Press()", 1, 3), fn("kestrel::ui::Pad::Release()", 2, 0)]}]
        _, text = self.report(files, "src/ui/Pad.cpp:*Press() -- no road presses a pad\n"
                                     "src/ui/Pad.cpp:*Release() -- no road lets a pad go\n"
                                     "*Gone() -- a function removed since\n")
        self.assertIn("(1 allowed)", text)
        stale = text.split("Allow-list entries that take no function the roads left unexecuted (2)")[1]
        self.assertIn("src/ui/Pad.cpp:*Press() -- no road presses a pad", stale)
        self.assertIn("*Gone() -- a function removed since", stale)
        self.assertNotIn("Release", stale)


if __name__ == "__main__":
    unittest.main()
