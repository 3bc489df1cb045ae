"""The CMake rules end to end, in a small project of their own: generate, rebuild on a
schema change, stay idle when nothing changed, and fail the build on a bad schema."""

import os
import shutil
import subprocess
import tempfile
import unittest

import helpers

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(CodegenProbe CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include({source}/cmake/Codegen.cmake)
add_library(probe STATIC)
kestrel_codegen(TARGET probe FAMILY sample SCHEMAS colors.schema shapes.schema
                OUTPUT_DIR probe OPTIONS header=probe/sample.gen.h)
target_include_directories(probe PUBLIC ${{PROJECT_BINARY_DIR}}/generated)
add_executable(app main.cpp)
target_link_libraries(app PRIVATE probe)
"""

MAIN = """#include <cstdio>
#include "probe/sample.gen.h"
int main() { std::puts(kestrel::sample::Describe(kestrel::sample::Point{}).c_str()); }
"""


@unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja"), "needs cmake and ninja")
class CMakeRulesTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.src = os.path.join(tmp.name, "src")
        self.build = os.path.join(tmp.name, "build")
        os.makedirs(self.src)
        with open(os.path.join(self.src, "CMakeLists.txt"), "w") as fh:
            fh.write(PROJECT.format(source=helpers.SOURCE_DIR))
        with open(os.path.join(self.src, "main.cpp"), "w") as fh:
            fh.write(MAIN)
        for name in ("colors.schema", "shapes.schema"):
            shutil.copy(os.path.join(helpers.SAMPLE_DIR, name), self.src)
        self.shapes = os.path.join(self.src, "shapes.schema")
        env = dict(os.environ, CXX=os.environ.get("CXX", "g++"))
        env.pop("CXXFLAGS", None)
        env.pop("LDFLAGS", None)
        self.env = env
        self.sh("cmake", "-S", self.src, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                f"-DPython3_EXECUTABLE={helpers.PYTHON}")

    def sh(self, *cmd, check=True):
        r = subprocess.run(cmd, capture_output=True, text=True, env=self.env)
        if check:
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return r

    def build_and_run(self):
        build = self.sh("cmake", "--build", self.build)
        app = self.sh(os.path.join(self.build, "app"))
        return build.stdout, app.stdout.strip()

    def edit(self, old, new):
        with open(self.shapes) as fh:
            text = fh.read()
        self.assertIn(old, text)
        with open(self.shapes, "w") as fh:
            fh.write(text.replace(old, new))

    def test_regenerates_on_change_and_fails_on_a_bad_schema(self):
        _, out = self.build_and_run()
        self.assertEqual(out, "Point{x=0, y=-3}")

        idle = self.sh("cmake", "--build", self.build).stdout
        self.assertIn("no work to do", idle)

        self.edit("field y int32 default=-3", "field y int32 default=5")
        log, out = self.build_and_run()
        self.assertIn("Generating sample code", log)
        self.assertEqual(out, "Point{x=0, y=5}")

        self.edit("field y int32 default=5", "field y int32 default=five")
        broken = self.sh("cmake", "--build", self.build, check=False)
        self.assertNotEqual(broken.returncode, 0)
        self.assertIn(f"{self.shapes}:4: error: default 'five' does not fit the type int32",
                      broken.stdout + broken.stderr)

        self.edit("default=five", "default=6")
        _, out = self.build_and_run()
        self.assertEqual(out, "Point{x=0, y=6}")


if __name__ == "__main__":
    unittest.main()
