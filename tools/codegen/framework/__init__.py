"""The Kestrel code generator framework: schema format, grammar, driver and C++ helpers."""

from .schema import (BOOL, FLOAT, IDENT, INT, QUALIFIED, STR, TYPEREF, UINT, WORD, Arg, Attr,
                     Block, Enum, Grammar, Int, Item, Node, Schema, SchemaError, SchemaErrors,
                     ValueType, parse_files)
from .driver import Context, UsageError, generate
from . import cpp

__all__ = [
    "BOOL", "FLOAT", "IDENT", "INT", "QUALIFIED", "STR", "TYPEREF", "UINT", "WORD", "Arg", "Attr",
    "Block", "Enum", "Grammar", "Int", "Item", "Node", "Schema", "SchemaError", "SchemaErrors",
    "ValueType", "parse_files", "Context", "UsageError", "generate", "cpp",
]
