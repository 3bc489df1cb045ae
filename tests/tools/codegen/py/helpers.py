"""Shared set-up for the generator's tests."""

import os
import sys

SOURCE_DIR = os.environ.get("KESTREL_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
CODEGEN_DIR = os.path.join(SOURCE_DIR, "tools", "codegen")
GENERATE = os.path.join(CODEGEN_DIR, "generate.py")
SAMPLE_DIR = os.path.join(SOURCE_DIR, "tests", "tools", "codegen")
PYTHON = os.environ.get("KESTREL_PYTHON") or sys.executable

if CODEGEN_DIR not in sys.path:
    sys.path.insert(0, CODEGEN_DIR)
