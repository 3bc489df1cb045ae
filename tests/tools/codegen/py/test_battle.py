"""The battle emitter's checks of a schema: each names the file and line at fault."""

import os
import tempfile
import unittest

import helpers
from framework import SchemaErrors, driver


class BattleSchemaTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def generate(self, *texts):
        files = []
        for i, text in enumerate(texts):
            path = os.path.join(self.dir.name, f"f{i}.schema")
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
            files.append(path)
        return driver.generate("battle", files, {}, None)

    def error(self, *texts):
        with self.assertRaises(SchemaErrors) as cm:
            self.generate(*texts)
        errors = cm.exception.errors
        self.assertEqual(len(errors), 1, errors)
        return errors[0]

    def test_accepts_records_messages_enums_and_aliases(self):
        _, written, _ = self.generate(
            "enum Kind wire=u16\n"
            "record Pair alias=OtherPair\n  field A u8\n  field B Kind default=101\n"
            "message M1 id=1 dir=c2s\n  field P Pair[]\n"
            "message M1B id=1 dir=both shares_id\n",
            "message M2 id=2 dir=s2c\n  field F f32[] count=4\n  field O Pair optional\n")
        self.assertIn("using OtherPair = Pair;", written["f0.gen.h"])
        self.assertIn("NetEnum<NetU16, Kind> B{101};", written["f0.gen.h"])
        self.assertIn("NetFixedArray<NetF32, 4> F;", written["f1.gen.h"])
        self.assertIn('#include "net/battle/messages/f0.gen.h"', written["f1.gen.h"])
        self.assertIn("{2u, \"M2\", BattleDirection::ServerToClient", written["catalog.gen.cpp"])
        # Descriptions: each message's body by full name; only plain wire values are fillable.
        desc = written["descriptions.gen.cpp"]
        self.assertIn('{"Data", "battle.M2Fields", false, nullptr, &DataOf<M2>}', desc)
        self.assertIn('{"A", "NetU8", false, nullptr}', desc)
        self.assertIn('{"F", "NetFixedArray<NetF32, 4>", false, nullptr}', desc)
        self.assertIn('"battle.M1B", "M1B", TypeShape::Class, kMessageInterfaces', desc)

    def test_descriptions_fill_numbers_bools_and_texts(self):
        _, written, _ = self.generate("message M id=3 dir=c2s\n  field A s32\n  field B string optional\n"
                                      "  field C bool\n  field D varuint\n")
        desc = written["descriptions.gen.cpp"]
        for name, wire in (("A", "NetS32"), ("B", "NetString"), ("C", "NetBool")):
            self.assertIn(f'{{"{name}", "{wire}", false, &Fill<MFields, &MFields::{name}>}}', desc)
        self.assertIn('{"D", "NetVarUInt", false, nullptr}', desc)

    def test_faults_name_their_line(self):
        cases = [
            ("record R\n  field A nosuch\n", 2, "unknown field type 'nosuch'"),
            ("record R\n  field A R\n", 2, "holds itself"),
            ("message A id=5 dir=c2s\nmessage B id=5 dir=c2s\n", 2, "already used by A"),
            ("message B id=5 dir=c2s shares_id\n", 1, "no earlier class"),
            ("record R\n  field A string default=1\n", 2, "constructor value"),
            ("record R\n  field A string[] count=2\n", 2, "fixed wire size"),
            ("record R\n  field A u8 count=2\n", 2, "count= is for arrays"),
            ("record R alias=bad-name\n", 1, "not an identifier"),
            ("record R\nmessage R id=1 dir=c2s\n", 2, "already defined"),
        ]
        for text, line, needle in cases:
            with self.subTest(needle):
                e = self.error(text)
                self.assertEqual(e.line, line)
                self.assertIn(needle, e.message)

    def test_a_record_from_a_later_file_is_refused(self):
        e = self.error("record A\n  field B B\n", "record B\n  field X u8\n")
        self.assertIn("later schema file", e.message)
        self.assertTrue(e.file.endswith("f0.schema"))


if __name__ == "__main__":
    unittest.main()
