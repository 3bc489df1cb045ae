# Project-wide build rules: one static library per source folder, tests,
include(GoogleTest)
# fuzz targets and benchmarks.

set(KESTREL_WARNINGS -Wall -Wextra)
set(KESTREL_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)

if(KESTREL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(KESTREL_DEBUG_CHECKS=1)
elseif(KESTREL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(KESTREL_DEBUG_CHECKS=1)
elseif(NOT KESTREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KESTREL_SANITIZE must be empty, address or thread")
endif()

if(KESTREL_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTREL_LIBFUZZER needs clang: configure a fresh tree with CC=clang CXX=clang++ "
                        "(bash tools/setup.sh --fuzz installs it)")
  endif()
  # Coverage for every library the targets link; the targets themselves link libFuzzer.
  # clang 14 cannot emit coverage together with the `function` check of UBSan in
  # coroutine frames ("Cannot represent a difference across sections"), so that one
  # check is left out.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

if(KESTREL_ODR_CHECK)
  # Two definitions of one name (a class, its vtable, an inline function) link
  # quietly: the linker keeps one and the other's callers run its code. Link-time
  # optimisation sees every definition and fails the link on a mismatch.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "KESTREL_ODR_CHECK needs g++ (its -Wodr at link time)")
  endif()
  add_compile_options(-flto=auto -Wodr)
  add_link_options(-flto=auto -Wodr -Werror=odr -Werror=lto-type-mismatch)
  # Static libraries of LTO objects need the archiver's plugin.
  set(CMAKE_AR ${CMAKE_CXX_COMPILER_AR})
  set(CMAKE_RANLIB ${CMAKE_CXX_COMPILER_RANLIB})
endif()

# GCC 12 at -O3 miscompiles a virtual call that is devirtualised to a
# this-adjusting thunk and then specialised for a constant argument (IPA-CP
# cloning): with an empty tag parameter first, the constant lands in the wrong
# slot, so `channel->SetBlending(Tag{}, true)` stores false and no blend ever
# runs. Only -O3 clones (Debug's -O0 / -Og never does, so its flags stay as
# they are); keep cloning off in the optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-fno-ipa-cp-clone>)
endif()

if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(KESTREL_DEBUG_CHECKS=1)
  if(KESTREL_COMPACT_DEBUG)
    # Sanitizer reports still name files and lines; full debug info and -O0 code
    # double the size of a test tree, which a CI disk may not hold.
    set(CMAKE_C_FLAGS_DEBUG "-Og -g1")
    set(CMAKE_CXX_FLAGS_DEBUG "-Og -g1")
  endif()
endif()

# Adds every folder below ROOT that holds a CMakeLists.txt, outermost first.
function(kestrel_add_tree root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(f IN LISTS lists)
    get_filename_component(dir ${f} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Lists the files matching PATTERNS below the current folder, leaving out
# subfolders that are libraries (or test folders) of their own.
function(kestrel_collect out)
  set(result)
  foreach(p IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${p})
    list(APPEND result ${found})
  endforeach()
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(f IN LISTS sublists)
    get_filename_component(dir ${f} DIRECTORY)
    list(FILTER result EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kestrel_library(NAME [DEPS lib...] [PUBLIC_LIBS target...] [PRIVATE_LIBS target...]
#                 [SOURCES extra...] [EXCLUDE file...])
# Makes target kestrel_NAME (alias kestrel::NAME) from every .cpp in the folder but
# those named in EXCLUDE (relative to the folder, e.g. a program's main.cpp).
# DEPS are other Kestrel libraries by short name.
function(kestrel_library name)
  cmake_parse_arguments(K "" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;SOURCES;EXCLUDE" ${ARGN})
  kestrel_collect(srcs *.cpp)
  foreach(x IN LISTS K_EXCLUDE)
    cmake_path(ABSOLUTE_PATH x BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE abs)
    list(REMOVE_ITEM srcs ${abs})
  endforeach()
  list(APPEND srcs ${K_SOURCES})
  if(srcs)
    add_library(kestrel_${name} ${KESTREL_LIBRARY_KIND} ${srcs})
    set(scope PUBLIC)
  else()
    add_library(kestrel_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(kestrel::${name} ALIAS kestrel_${name})
  target_include_directories(kestrel_${name} ${scope} ${KESTREL_SRC_ROOT} ${PROJECT_BINARY_DIR}/generated)
  target_compile_features(kestrel_${name} ${scope} cxx_std_20)
  if(srcs)
    target_compile_options(kestrel_${name} PRIVATE ${KESTREL_WARNINGS})
  endif()
  foreach(d IN LISTS K_DEPS)
    target_link_libraries(kestrel_${name} ${scope} kestrel::${d})
  endforeach()
  if(K_PUBLIC_LIBS)
    target_link_libraries(kestrel_${name} ${scope} ${K_PUBLIC_LIBS})
  endif()
  if(K_PRIVATE_LIBS)
    if(srcs)
      target_link_libraries(kestrel_${name} PRIVATE ${K_PRIVATE_LIBS})
    else()
      target_link_libraries(kestrel_${name} INTERFACE ${K_PRIVATE_LIBS})
    endif()
  endif()
endfunction()

# Whether the Kestrel targets in ARGN link, directly or through others, the
# game's lowest library: its ports to the interface are filled at start-up
# by app::Wiring, and binaries without that boot fill them the same way.
function(kestrel_reaches_game out)
  set(todo ${ARGN})
  set(seen)
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(NOT t MATCHES "^kestrel" OR NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(real ${t} ALIASED_TARGET)
    if(real)
      set(t ${real})
    endif()
    if(t STREQUAL "kestrel_battle")
      set(found TRUE)
      break()
    endif()
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Fills the game's ports with the interface at start-up in a binary that
# links the game (see kestrel_reaches_game).
function(kestrel_fill_game_ports target)
  set(libs)
  foreach(d IN LISTS ARGN)
    list(APPEND libs kestrel::${d})
  endforeach()
  kestrel_reaches_game(game ${libs})
  if(game)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/GamePortsAtStart.cpp)
    target_link_libraries(${target} PRIVATE kestrel::ui)
  endif()
endfunction()

# kestrel_test(NAME [DEPS lib...] [LIBS target...] [THREADED] [TIMEOUT s])
# One GoogleTest binary from the .cpp files of the folder; each test runs in its
# own process through CTest. THREADED tests are also run in the ThreadSanitizer tree.
function(kestrel_test name)
  cmake_parse_arguments(K "THREADED" "TIMEOUT" "DEPS;LIBS" ${ARGN})
  if(KESTREL_TSAN_ONLY AND NOT K_THREADED)
    return()
  endif()
  if(NOT K_TIMEOUT)
    set(K_TIMEOUT 60)
  endif()
  kestrel_collect(srcs *.cpp)
  add_executable(${name} ${srcs} $<TARGET_OBJECTS:kestrel_test_run_folder>)
  set_property(GLOBAL APPEND PROPERTY KESTREL_TEST_TARGETS ${name})
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  foreach(d IN LISTS K_DEPS)
    target_link_libraries(${name} PRIVATE kestrel::${d})
  endforeach()
  target_link_libraries(${name} PRIVATE ${K_LIBS} kestrel_test_support GTest::gmock GTest::gtest_main)
  kestrel_fill_game_ports(${name} ${K_DEPS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${K_TIMEOUT}
               ENVIRONMENT "KESTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# kestrel_fuzz(NAME SOURCE file [DEPS lib...])
# A plain LLVMFuzzerTestOneInput target. Normally linked with a replay main that
# runs it over fuzz/corpus/NAME as a test; with KESTREL_LIBFUZZER, with libFuzzer.
function(kestrel_fuzz name)
  cmake_parse_arguments(K "" "SOURCE" "DEPS;LIBS" ${ARGN})
  if(KESTREL_TSAN_ONLY)
    return()
  endif()
  if(KESTREL_LIBFUZZER)
    add_executable(fuzz_${name} ${K_SOURCE})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${K_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  target_compile_options(fuzz_${name} PRIVATE ${KESTREL_WARNINGS})
  # Header-only helpers of tests/support (no test library is linked).
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  foreach(d IN LISTS K_DEPS)
    target_link_libraries(fuzz_${name} PRIVATE kestrel::${d})
  endforeach()
  target_link_libraries(fuzz_${name} PRIVATE ${K_LIBS})
  kestrel_fill_game_ports(fuzz_${name} ${K_DEPS})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT EXISTS ${corpus})
    message(FATAL_ERROR "kestrel_fuzz(${name}): check in a small corpus in fuzz/corpus/${name}/")
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTREL_FUZZ_TARGETS fuzz_${name})
  # Both builds replay the checked-in corpus (libFuzzer: -runs=0 only executes it).
  add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} -runs=0 ${corpus})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 120)
endfunction()

# kestrel_bench(NAME SOURCE file [DEPS lib...])
# A Google Benchmark binary with the project's main (prints measured/baseline
# ratios); in a test tree it is also run once, very briefly, as a smoke test.
function(kestrel_bench name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  if(KESTREL_TSAN_ONLY)
    return()
  endif()
  add_executable(bench_${name} ${K_SOURCES})
  target_compile_options(bench_${name} PRIVATE ${KESTREL_WARNINGS})
  foreach(d IN LISTS K_DEPS)
    target_link_libraries(bench_${name} PRIVATE kestrel::${d})
  endforeach()
  target_link_libraries(bench_${name} PRIVATE ${K_LIBS} kestrel_bench_main benchmark::benchmark)
  kestrel_fill_game_ports(bench_${name} ${K_DEPS})
  set_property(GLOBAL APPEND PROPERTY KESTREL_BENCHES bench_${name})
  if(KESTREL_TESTS)
    add_test(NAME bench_smoke.${name} COMMAND bench_${name} --benchmark_min_time=0.0001 --kestrel_smoke)
    set_tests_properties(bench_smoke.${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()
