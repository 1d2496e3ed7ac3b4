# One libFuzzer executable per fuzz/fuzz_*.cpp, linked with the logic, the
# host platform layer and tvpack's commands (for its PE resource reader).
file(GLOB TV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
foreach(src ${TV_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tvpacklib)
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
