# Libraries from Debian's packages; tools/setup.sh installs them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(CURL REQUIRED)
find_package(box2d REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The C++ build of Lua, so that Lua errors unwind C++ frames; shared so that
# LuaSocket's C modules resolve against the same library.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3-c++)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(kestrel_dep_asio INTERFACE)
target_include_directories(kestrel_dep_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(kestrel_dep_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(kestrel_dep_asio INTERFACE Threads::Threads)
add_library(dep::asio ALIAS kestrel_dep_asio)

find_path(OPENCORE_AMR_INCLUDE_DIR opencore-amrnb/interf_enc.h)
find_library(OPENCORE_AMRNB_LIBRARY opencore-amrnb)
if(OPENCORE_AMR_INCLUDE_DIR AND OPENCORE_AMRNB_LIBRARY)
  add_library(kestrel_dep_amrnb INTERFACE)
  target_include_directories(kestrel_dep_amrnb SYSTEM INTERFACE ${OPENCORE_AMR_INCLUDE_DIR})
  target_link_libraries(kestrel_dep_amrnb INTERFACE ${OPENCORE_AMRNB_LIBRARY})
  add_library(dep::amrnb ALIAS kestrel_dep_amrnb)
endif()
