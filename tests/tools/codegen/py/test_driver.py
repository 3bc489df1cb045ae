"""The generator as CMake runs it: outputs, incremental writes, exit codes, emitter contract."""

import contextlib
import io
import os
import shutil
import subprocess
import tempfile
import unittest
from unittest import mock

import helpers
from framework import driver

import generate as cli


def run(*args):
    return subprocess.run([helpers.PYTHON, "-B", helpers.GENERATE, *args],
                          capture_output=True, text=True)


class DriverTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.out = os.path.join(self.dir, "out")
        self.schemas = []
        for name in ("colors.schema", "shapes.schema"):
            dst = os.path.join(self.dir, name)
            shutil.copy(os.path.join(helpers.SAMPLE_DIR, name), dst)
            self.schemas.append(dst)
        self.stamp = os.path.join(self.dir, "s.stamp")

    def generate(self):
        return run("--family", "sample", "--out-dir", self.out, "--stamp", self.stamp, *self.schemas)

    def test_lists_and_writes_the_declared_outputs(self):
        listed = run("--family", "sample", "--list-outputs", *self.schemas)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        names = listed.stdout.split()
        self.assertEqual(names, ["sample.gen.h", "sample.gen.cpp", "sample_registry.gen.cpp"])
        r = self.generate()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(names))
        self.assertTrue(os.path.exists(self.stamp))

    def test_rewrites_only_outputs_whose_text_changed(self):
        self.assertEqual(self.generate().returncode, 0)
        paths = {n: os.path.join(self.out, n) for n in os.listdir(self.out)}
        for p in paths.values():   # age the outputs so that a rewrite is visible
            os.utime(p, ns=(1, 1))
        with open(self.stamp, "w") as fh:
            fh.write("")
        os.utime(self.stamp, ns=(1, 1))
        self.assertEqual(self.generate().returncode, 0)
        self.assertTrue(all(os.stat(p).st_mtime_ns == 1 for p in paths.values()))
        self.assertGreater(os.stat(self.stamp).st_mtime_ns, 1)

        with open(self.schemas[1], "a") as fh:
            fh.write("  field extra int64 default=9\n")
        self.assertEqual(self.generate().returncode, 0)
        changed = {n for n, p in paths.items() if os.stat(p).st_mtime_ns != 1}
        self.assertEqual(changed, {"sample.gen.h", "sample.gen.cpp"})
        with open(paths["sample.gen.h"]) as fh:
            self.assertIn("std::int64_t extra = 9;", fh.read())

    def test_malformed_schema_fails_naming_file_and_line(self):
        with open(self.schemas[1], "a") as fh:
            fh.write("record Broken id=3\n  field a\n")
        r = self.generate()
        self.assertEqual(r.returncode, 1)
        with open(self.schemas[1]) as fh:
            line = len(fh.read().splitlines())
        self.assertIn(f"{self.schemas[1]}:{line}: error: 'field' needs its value 'type'", r.stderr)
        self.assertFalse(os.path.exists(self.stamp))
        self.assertFalse(os.path.exists(self.out))

    def test_emitter_checks_report_the_line_of_the_fault(self):
        cases = [
            ("record R id=20\n  field a Missing\n", 2, "unknown type 'Missing'"),
            ("record R id=20\n  field a int32 default=4000000000\n", 2, "does not fit"),
            ("record R id=7\n", 1, "record id 7 is already used"),
            ("record R id=9\n  field s S\nrecord S id=10\n  field r R\n", 4, "cycle"),
        ]
        for text, line, fragment in cases:
            with self.subTest(text=text):
                extra = os.path.join(self.dir, "extra.schema")
                with open(extra, "w") as fh:
                    fh.write(text)
                r = run("--family", "sample", "--check", *self.schemas, extra)
                self.assertEqual(r.returncode, 1)
                self.assertIn(f"{extra}:{line}: error:", r.stderr)
                self.assertIn(fragment, r.stderr)

    def test_call_mistakes_exit_with_2(self):
        cases = [
            (["--family", "nosuch", "--check", *self.schemas], "no emitter for family 'nosuch'"),
            (["--family", "Bad/Name", "--check", *self.schemas], "not a lower-case name"),
            (["--family", "sample", "--option", "colour=red", "--check", *self.schemas],
             "has no option 'colour'"),
            (["--family", "sample", "--option", "novalue", "--check", *self.schemas], "KEY=VALUE"),
            (["--family", "sample", *self.schemas], "--out-dir"),
            (["--family", "sample", "--check"], "no schema files"),
        ]
        for args, fragment in cases:
            with self.subTest(args=args[:4]):
                r = run(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(fragment, r.stderr)


class EmitterContractTest(unittest.TestCase):
    """Plugins are held to their declarations."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.schema = os.path.join(self.dir, "a.schema")
        with open(self.schema, "w") as fh:
            fh.write("thing A\n")
        patcher = mock.patch.object(driver, "EMITTERS_DIR", self.dir)
        patcher.start()
        self.addCleanup(patcher.stop)

    def emitter(self, body):
        with open(os.path.join(self.dir, "fake.py"), "w") as fh:
            fh.write("from framework import Grammar, Block, Arg\n"
                     "GRAMMAR = Grammar(blocks=[Block('thing', args=[Arg('name')])])\n" + body)

    def main(self, *args):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            code = cli.main(["--family", "fake", *args])
        return code, err.getvalue()

    def test_faulty_emitters_are_reported(self):
        out = os.path.join(self.dir, "out")
        cases = [
            ("def emit(schema, ctx):\n  ctx.write('fake.gen.h', '')\n", 2, "missing: fake.gen.cpp"),
            ("def outputs(ctx): return ['x.h']\ndef emit(s, ctx):\n  ctx.write('x.h', ''); ctx.write('y.h', '')\n",
             2, "undeclared: y.h"),
            ("def outputs(ctx): return ['../x.h']\ndef emit(s, ctx): pass\n", 2, "not a plain relative path"),
            ("def emit(schema, ctx):\n  raise RuntimeError('boom')\n", 3, "RuntimeError: boom"),
            ("def emit(schema, ctx):\n  schema.of('thing')[0].fail('no A here')\n", 1, "a.schema:1: error: no A here"),
            ("", 2, "must define emit"),
        ]
        for body, code, fragment in cases:
            with self.subTest(body=body):
                self.emitter(body)
                got, err = self.main("--out-dir", out, self.schema)
                self.assertEqual(got, code, err)
                self.assertIn(fragment, err)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
