# Native build: the host platform layer, the tools, the tests and the benchmarks.
file(GLOB TV_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/host/*.cpp)
add_library(tvhost STATIC ${TV_HOST_SOURCES})
target_link_libraries(tvhost PUBLIC tvlogic)
target_compile_options(tvhost PRIVATE ${TV_WARNINGS})

# tvpack's commands form a library, so the native tests link them too.
file(GLOB TVPACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/tvpack/*.cpp)
list(FILTER TVPACK_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(tvpacklib STATIC ${TVPACK_SOURCES})
target_link_libraries(tvpacklib PUBLIC tvhost)
target_compile_options(tvpacklib PRIVATE ${TV_WARNINGS})
add_executable(tvpack ${CMAKE_SOURCE_DIR}/tools/tvpack/main.cpp)
target_link_libraries(tvpack PRIVATE tvpacklib)
target_compile_options(tvpack PRIVATE ${TV_WARNINGS})
# Linked statically: a run of tvpack verify is short enough that loading and
# relocating the shared C++ and C libraries is a visible part of it. The tool
# looks up no users or hosts and loads no modules, which a static C library
# cannot do; the sanitizer and fuzzing builds need the shared runtime.
if(NOT TV_SANITIZE AND NOT TV_FUZZ)
  target_link_options(tvpack PRIVATE -static)
endif()

if(TV_FUZZ)
  include(cmake/fuzz.cmake)
  return()
endif()

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
file(GLOB TV_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/host/*.cpp)
add_executable(tv_tests ${TV_TEST_SOURCES})
target_link_libraries(tv_tests PRIVATE tvpacklib tvhost GTest::gtest GTest::gtest_main)
add_dependencies(tv_tests tvpack)  # the command-line tests run the built tvpack
target_compile_options(tv_tests PRIVATE ${TV_WARNINGS})
target_compile_definitions(tv_tests PRIVATE
  TV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TV_BINARY_DIR="${CMAKE_BINARY_DIR}")
gtest_discover_tests(tv_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "TV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

file(GLOB TV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${TV_BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tvhost)
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
endforeach()
