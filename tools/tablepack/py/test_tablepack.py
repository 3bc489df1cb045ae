"""Packer checks: the varint forms, a file byte for byte, ordering and refusals."""

import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))

import tablepack  # noqa: E402

SCHEMA = """
table ExampleTable row=ExampleRow unloaded
  column id int key
  column text string
table PairTable row=PairRow unloaded
  column first int key
  column second int key
  column value float
table NamedTable row=NamedRow unloaded
  column id int
  column code string key
"""


class PackTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.schema = os.path.join(self.dir.name, "units.schema")
        with open(self.schema, "w") as f:
            f.write(SCHEMA)
        self.tables = tablepack.load_schema([self.schema])

    def tearDown(self):
        self.dir.cleanup()

    def pack(self, name, source):
        path = os.path.join(self.dir.name, name + ".json")
        with open(path, "w") as f:
            json.dump(source, f)
        return tablepack.pack_source(path, self.tables)

    def test_varint_forms(self):
        for value, hexes in [(127, "7f"), (128, "8080"), (300, "812c"), (16383, "bfff"), (16384, "c04000"),
                             (2097152, "e0200000"), (2**64 - 1, "ff" + "ff" * 8)]:
            self.assertEqual(tablepack.varint(value).hex(), hexes, value)

    def test_worked_example_byte_for_byte(self):
        name, data = self.pack("ExampleTable", {"columns": ["id", "text"], "rows": [[5, "hi"]]})
        self.assertEqual(name, "ExampleTable")
        self.assertEqual(data.hex(), "54424c00" "02" "8103" "00000000" "026964" "0474657874" "01"
                         "0005000000" "026869")

    def test_rows_are_sorted_by_key_and_extra_columns_carry_their_type(self):
        _, data = self.pack("PairTable", {"columns": ["first", "extra:int[]", "second", "value"],
                                          "rows": [[3, [], 9, 1.0], [3, None, 7, None], [1, [4], 2, 0.5]]})
        start = data.index(b"value") + len(b"value") + 1
        # Row (1, 2) comes first: key cell flag 0, then 1 little-endian.
        self.assertEqual(data[start:start + 5].hex(), "0001000000")
        self.assertIn(bytes([0x81, 0x41, 0x81, 0x02]), data)

    def test_string_keys_sort_in_text_order(self):
        _, data = self.pack("NamedTable", {"columns": ["id", "code"], "rows": [[1, "beta"], [2, "Alpha"], [3, "alpha"]]})
        self.assertLess(data.index(b"alpha"), data.index(b"Alpha"))
        self.assertLess(data.index(b"Alpha"), data.index(b"beta"))

    def test_refusals(self):
        cases = [
            ("duplicate key", {"columns": ["id", "text"], "rows": [[1, "a"], [1, "b"]]}, "same key"),
            ("missing key", {"columns": ["text"], "rows": []}, "'id' of ExampleTable is missing"),
            ("unknown column", {"columns": ["id", "what"], "rows": []}, "give its type"),
            ("wrong type", {"columns": ["id", "text:int"], "rows": []}, "is string"),
            ("short row", {"columns": ["id", "text"], "rows": [[1]]}, "2 cells"),
            ("bad int", {"columns": ["id", "text"], "rows": [[2**31, "x"]]}, "32-bit"),
            ("empty key", {"columns": ["id", "text"], "rows": [[None, "x"]]}, "is empty"),
            ("twice", {"columns": ["id", "text", "text"], "rows": []}, "named twice"),
        ]
        for what, source, needle in cases:
            with self.assertRaises(tablepack.PackError, msg=what) as e:
                self.pack("ExampleTable", source)
            self.assertIn(needle, str(e.exception), what)
        with self.assertRaises(tablepack.PackError):
            self.pack("PairTable", {"columns": ["second", "first"], "rows": []})


if __name__ == "__main__":
    unittest.main()
