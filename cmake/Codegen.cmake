# kestrel_codegen(TARGET <lib> FAMILY <family> SCHEMAS <file>...
#                 [OUTPUT_DIR <dir>] [OPTIONS <key=value>...])
#
# Runs tools/codegen/generate.py with the emitter tools/codegen/emitters/<family>.py
# over the schema files and adds the generated sources to <lib> (a kestrel library
# by short name, e.g. net_lobby, or any target with sources of its own).
#
# The outputs land in OUTPUT_DIR, by default ${PROJECT_BINARY_DIR}/generated/<path>,
# where <path> is the calling folder relative to src/ (or to the project root
# outside src/), so src/net/lobby includes "net/lobby/lobby.gen.h". The generator
# reruns when a schema or any file of the generator changes, and rewrites only the
# outputs whose text changed, so unchanged generated code is not recompiled. A
# schema error fails the build with `file:line: error: message`.
# Found beside this file so that the rules also work from a project of their own.
get_filename_component(KESTREL_CODEGEN_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools/codegen ABSOLUTE)

function(kestrel_codegen)
  cmake_parse_arguments(K "" "TARGET;FAMILY;OUTPUT_DIR" "SCHEMAS;OPTIONS" ${ARGN})
  if(NOT K_TARGET OR NOT K_FAMILY OR NOT K_SCHEMAS)
    message(FATAL_ERROR "kestrel_codegen needs TARGET, FAMILY and SCHEMAS")
  endif()
  if(K_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrel_codegen: unknown arguments ${K_UNPARSED_ARGUMENTS}")
  endif()
  set(target ${K_TARGET})
  if(NOT TARGET ${target} AND TARGET kestrel_${target})
    set(target kestrel_${target})
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kestrel_codegen: no target ${K_TARGET} (call it after kestrel_library)")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    message(FATAL_ERROR "kestrel_codegen: ${target} has no sources of its own; give it at least one .cpp")
  endif()

  if(K_OUTPUT_DIR)
    cmake_path(ABSOLUTE_PATH K_OUTPUT_DIR BASE_DIRECTORY ${PROJECT_BINARY_DIR}/generated
               NORMALIZE OUTPUT_VARIABLE outdir)
  else()
    set(in_src OFF)
    if(KESTREL_SRC_ROOT)
      cmake_path(IS_PREFIX KESTREL_SRC_ROOT ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE in_src)
    endif()
    if(in_src)
      file(RELATIVE_PATH rel ${KESTREL_SRC_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    else()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(outdir ${PROJECT_BINARY_DIR}/generated/${rel})
  endif()

  set(schemas)
  foreach(s IN LISTS K_SCHEMAS)
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE abs)
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "kestrel_codegen: schema ${abs} not found")
    endif()
    list(APPEND schemas ${abs})
  endforeach()

  set(opts)
  foreach(o IN LISTS K_OPTIONS)
    list(APPEND opts --option ${o})
  endforeach()

  set(generate ${KESTREL_CODEGEN_DIR}/generate.py)
  file(GLOB_RECURSE tool_files CONFIGURE_DEPENDS ${KESTREL_CODEGEN_DIR}/*.py)
  list(FILTER tool_files EXCLUDE REGEX "/__pycache__/")

  # The output names depend only on the family, its options and the schema file
  # names, so they are known here; an emitter change re-runs this step.
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -B ${generate} --family ${K_FAMILY} ${opts} --list-outputs ${schemas}
    OUTPUT_VARIABLE listed ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kestrel_codegen(${K_FAMILY}): ${err}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${KESTREL_CODEGEN_DIR}/emitters/${K_FAMILY}.py)
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" listed "${listed}")
  set(outputs)
  foreach(o IN LISTS listed)
    list(APPEND outputs ${outdir}/${o})
  endforeach()

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/codegen_${target}_${K_FAMILY}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${outputs}
    COMMAND ${Python3_EXECUTABLE} -B ${generate} --family ${K_FAMILY} ${opts}
            --out-dir ${outdir} --stamp ${stamp} ${schemas}
    DEPENDS ${schemas} ${tool_files}
    COMMENT "Generating ${K_FAMILY} code for ${target}"
    VERBATIM)
  add_custom_target(${target}_codegen_${K_FAMILY} DEPENDS ${stamp})
  add_dependencies(${target} ${target}_codegen_${K_FAMILY})
  target_sources(${target} PRIVATE ${outputs})
  get_target_property(done ${target} KESTREL_CODEGEN_INCLUDES)
  if(NOT done)
    target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
    set_target_properties(${target} PROPERTIES KESTREL_CODEGEN_INCLUDES ON)
  endif()
endfunction()
