"""The schema format: lexing, grammar checks and the places errors name."""

import os
import tempfile
import unittest

import helpers  # noqa: F401  (puts the framework on the path)
from framework import (BOOL, FLOAT, IDENT, INT, STR, TYPEREF, UINT, Arg, Block, Enum, Grammar,
                       Item, SchemaErrors, parse_files)

GRAMMAR = Grammar(blocks=[
    Block("message", args=[Arg("name", IDENT)],
          attrs=[Arg("tag", UINT, None), Arg("role", Enum("request", "response"), "request"),
                 Arg("format", STR, "")],
          flags=["internal"],
          items=[Item("field", args=[Arg("tag", UINT), Arg("kind", TYPEREF)],
                      attrs=[Arg("weight", FLOAT, 1.0), Arg("name", IDENT, None)],
                      flags=["optional"], unique=["tag", "name"])]),
    Block("group", args=[Arg("name", IDENT)], attrs=[Arg("on", BOOL, True), Arg("base", INT, 0)],
          min_items=1, items=[Item("member", args=[Arg("name", IDENT)])]),
])


class SchemaCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)
        return path

    def parse(self, *texts):
        files = [self.write(f"f{i}.schema", t) for i, t in enumerate(texts)]
        return parse_files("test", files, GRAMMAR), files

    def errors(self, *texts):
        with self.assertRaises(SchemaErrors) as cm:
            self.parse(*texts)
        return cm.exception.errors


class ParseTest(SchemaCase):
    def test_values_defaults_flags_and_places(self):
        schema, files = self.parse(
            "# comment line\n"
            "message Login tag=0x10 format=\"a \\\"b\\\"\\n#c\" internal   # trailing\n"
            "  field 0 int64[] name=ids\n"
            "\n"
            "\tfield 2 Other optional weight=-2.5\n"
            "group G on=no base=-7\n"
            "  member x\n")
        login = schema.find("message", "Login")
        self.assertEqual(login.where, f"{files[0]}:2")
        self.assertEqual(login["tag"], 16)
        self.assertEqual(login["role"], "request")
        self.assertFalse(login.has("role"))
        self.assertEqual(login["format"], 'a "b"\n#c')
        self.assertTrue(login.has("internal"))
        f0, f2 = login.children("field")
        self.assertEqual((f0["tag"], f0["kind"], f0.name, f0.line), (0, "int64[]", "ids", 3))
        self.assertEqual((f2["tag"], f2["weight"], f2.has("optional"), f2.name, f2.line),
                         (2, -2.5, True, None, 5))
        self.assertIs(f2.parent, login)
        group = schema.find("group", "G")
        self.assertEqual((group["on"], group["base"]), (False, -7))

    def test_blocks_of_several_files_keep_file_order(self):
        schema, files = self.parse("message B\n", "message A\nmessage C\n")
        self.assertEqual([b.name for b in schema.of("message")], ["B", "A", "C"])
        self.assertEqual([b.name for b in schema.blocks_in(files[1])], ["A", "C"])


class ErrorTest(SchemaCase):
    def test_each_fault_names_its_line(self):
        cases = [
            ("enum X\n", 1, "unknown block 'enum'"),
            ("  field 0 int64\n", 1, "indented line comes before any block"),
            ("message M\n  fild 0 int64\n", 2, "has no item 'fild'"),
            ("message M tag=-1\n", 1, "below the least allowed value 0"),
            ("message M tag=ten\n", 1, "not an unsigned integer"),
            ("message M role=push\n", 1, "not one of request, response"),
            ("message M colour=red\n", 1, "has no attribute 'colour'"),
            ("message M tag=1 tag=2\n", 1, "given twice"),
            ("message\n", 1, "needs its value 'name'"),
            ("message 9lives\n", 1, "not a valid identifier"),
            ("message M extra\n", 1, "unexpected 'extra'"),
            ("message M format=\"open\n", 1, "not closed"),
            ("message M format=\"a\\qb\"\n", 1, "unknown escape"),
            ("message M format=\n", 1, "has no value"),
            ("message M\n  field 0 int64\n  field 0 string\n", 3, "tag '0' is already used at line 2"),
            ("message M\n  field 0 int64 name=a\n  field 1 string name=a\n", 3, "name 'a' is already used"),
            ("message M\n  field 1 Bad[]x\n", 2, "not a valid type name"),
            ("message M\n  field 1 int64 weight=nan\n", 2, "not a finite number"),
            ("group G on=maybe\n  member a\n", 1, "not a boolean"),
            ("group G\n", 1, "needs at least 1 item"),
            ('"message" M\n', 1, "must start with a keyword"),
        ]
        for text, line, fragment in cases:
            with self.subTest(text=text):
                errs = self.errors(text)
                self.assertEqual(len(errs), 1, [str(e) for e in errs])
                self.assertEqual(errs[0].line, line)
                self.assertIn(fragment, errs[0].message)
                self.assertTrue(str(errs[0]).startswith(f"{errs[0].file}:{line}: error: "))

    def test_duplicate_block_names_point_to_the_first_file(self):
        errs = self.errors("message A\n", "\nmessage A\n")
        self.assertEqual(len(errs), 1)
        self.assertTrue(errs[0].file.endswith("f1.schema"))
        self.assertEqual(errs[0].line, 2)
        self.assertIn("f0.schema:1", errs[0].message)

    def test_all_errors_are_reported_and_a_bad_block_hides_its_items(self):
        errs = self.errors(
            "message A tag=x\n"
            "  field 0 nonsense! extra\n"      # under a failed block: not reported again
            "message B\n"
            "  field zero int64\n"
            "message C\n")
        self.assertEqual([e.line for e in errs], [1, 4])

    def test_unreadable_and_non_utf8_files(self):
        missing = os.path.join(self.dir.name, "absent.schema")
        with self.assertRaises(SchemaErrors) as cm:
            parse_files("test", [missing], GRAMMAR)
        self.assertIn("cannot read", cm.exception.errors[0].message)
        path = os.path.join(self.dir.name, "latin1.schema")
        with open(path, "wb") as fh:
            fh.write(b"message A\nmessage B format=\"\xe9\"\n")
        with self.assertRaises(SchemaErrors) as cm:
            parse_files("test", [path], GRAMMAR)
        self.assertEqual(cm.exception.errors[0].line, 2)
        self.assertIn("not UTF-8", cm.exception.errors[0].message)


if __name__ == "__main__":
    unittest.main()
