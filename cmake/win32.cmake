# Windows build: tvsetup.exe, the sample client TVMGR.exe, and the programs the
# end-to-end tests run under Wine (the driver and the contract tests).
# --no-insert-timestamp: the link time is not written into the image (its
# TimeDateStamp stays 0), so the same commit links to the same bytes.
set(TV_WIN_LINK -municode -mwindows -static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
# The installer's sections start on page boundaries in the file, so a loader
# that maps files by pages (Wine does) maps the 67 MB payload straight from the
# page cache instead of reading it into fresh memory at every start; Windows
# maps either layout. It costs a few KiB of padding.
set(TV_IMAGE_LINK -Wl,--file-alignment,4096)

file(GLOB TV_WIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/window/*_win.cpp
  ${CMAKE_SOURCE_DIR}/install/*_win.cpp
  ${CMAKE_SOURCE_DIR}/uninstall/*_win.cpp
  ${CMAKE_SOURCE_DIR}/custom/*_win.cpp
  ${CMAKE_SOURCE_DIR}/shell/*_win.cpp)
list(FILTER TV_WIN_SOURCES EXCLUDE REGEX "main_win\\.cpp$")
add_library(tvwin STATIC ${TV_WIN_SOURCES})
target_link_libraries(tvwin PUBLIC tvlogic)
target_compile_options(tvwin PRIVATE ${TV_WARNINGS} ${TV_REPRODUCIBLE})
target_compile_definitions(tvwin PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# --- the sample client, packed into the default payload ---------------------
add_executable(tvmgr WIN32 ${CMAKE_SOURCE_DIR}/resources/tvmgr/tvmgr_main.cpp)
set_target_properties(tvmgr PROPERTIES OUTPUT_NAME TVMGR)
target_compile_options(tvmgr PRIVATE ${TV_WARNINGS} ${TV_REPRODUCIBLE})
target_compile_definitions(tvmgr PRIVATE UNICODE _UNICODE)
target_link_options(tvmgr PRIVATE ${TV_WIN_LINK})

# --- the payload archive (resource 500) and the licence (resource 501) ------
set(TV_PAYLOAD_DIR "" CACHE PATH "Payload tree to pack (default: the sample tree and the built TVMGR.exe)")
set(TV_LICENSE "${CMAKE_SOURCE_DIR}/resources/licence.txt" CACHE FILEPATH "Licence text (8-bit lines ended by CR LF)")
set(TV_TVPACK "${CMAKE_SOURCE_DIR}/build/host/tvpack" CACHE FILEPATH "Host-built tvpack used to pack the payload")
set(TV_PAYLOAD_BIN ${CMAKE_BINARY_DIR}/payload.bin)

if(TV_PAYLOAD_DIR)
  file(GLOB_RECURSE TV_PAYLOAD_FILES CONFIGURE_DEPENDS ${TV_PAYLOAD_DIR}/*)
  add_custom_command(OUTPUT ${TV_PAYLOAD_BIN}
    COMMAND ${TV_TVPACK} pack ${TV_PAYLOAD_DIR} -o ${TV_PAYLOAD_BIN}
    DEPENDS ${TV_PAYLOAD_FILES} ${TV_TVPACK}
    COMMENT "Packing ${TV_PAYLOAD_DIR}")
else()
  set(TV_STAGE ${CMAKE_BINARY_DIR}/payload-stage)
  file(GLOB_RECURSE TV_PAYLOAD_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/payload/*)
  add_custom_command(OUTPUT ${TV_PAYLOAD_BIN}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TV_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/payload ${TV_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tvmgr> ${TV_STAGE}/TVMGR.exe
    COMMAND ${TV_TVPACK} pack ${TV_STAGE} -o ${TV_PAYLOAD_BIN}
    DEPENDS ${TV_PAYLOAD_FILES} tvmgr ${TV_TVPACK}
    COMMENT "Packing the sample payload")
endif()

# The licence must be what the licence page can show: checked when the build
# is configured and again whenever the file changes.
include(${CMAKE_SOURCE_DIR}/cmake/check_licence.cmake)
tv_check_licence("${TV_LICENSE}")
set(TV_LICENCE_CHECKED ${CMAKE_BINARY_DIR}/licence.checked)
add_custom_command(OUTPUT ${TV_LICENCE_CHECKED}
  COMMAND ${CMAKE_COMMAND} -DLICENCE=${TV_LICENSE} -DSTAMP=${TV_LICENCE_CHECKED}
          -P ${CMAKE_SOURCE_DIR}/cmake/check_licence.cmake
  DEPENDS ${TV_LICENSE} ${CMAKE_SOURCE_DIR}/cmake/check_licence.cmake
  COMMENT "Checking the licence ${TV_LICENSE}")

configure_file(${CMAKE_SOURCE_DIR}/resources/tvsetup.rc.in ${CMAKE_BINARY_DIR}/tvsetup.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/tvsetup.rc PROPERTIES
  OBJECT_DEPENDS "${TV_PAYLOAD_BIN};${TV_LICENSE};${TV_LICENCE_CHECKED};${CMAKE_SOURCE_DIR}/resources/tvsetup.ico;${CMAKE_SOURCE_DIR}/resources/tvsetup.manifest")

add_executable(tvsetup WIN32 ${CMAKE_SOURCE_DIR}/shell/main_win.cpp ${CMAKE_BINARY_DIR}/tvsetup.rc)
target_link_libraries(tvsetup PRIVATE tvwin ole32 uuid comctl32 shell32)
target_compile_options(tvsetup PRIVATE ${TV_WARNINGS} ${TV_REPRODUCIBLE})
target_link_options(tvsetup PRIVATE ${TV_WIN_LINK} ${TV_IMAGE_LINK})
# Read the payload back out of the finished image: the resource is where the
# installer looks for it, and its sum and records are sound.
add_custom_command(TARGET tvsetup POST_BUILD
  COMMAND ${TV_TVPACK} verify $<TARGET_FILE:tvsetup>
  COMMENT "Verifying the payload inside tvsetup.exe")

# --- programs for the tests under Wine --------------------------------------
# The same installer over a platform that answers "not an administrator", for
# the administrator prompt under Wine. A test build only: its own entry point,
# the shipped tvsetup.exe never contains it.
add_executable(tvsetup_not_admin WIN32
  ${CMAKE_SOURCE_DIR}/tests/e2e/not_admin/not_admin_main_win.cpp ${CMAKE_BINARY_DIR}/tvsetup.rc)
set_target_properties(tvsetup_not_admin PROPERTIES OUTPUT_NAME tvsetup-not-admin)
target_link_libraries(tvsetup_not_admin PRIVATE tvwin ole32 uuid comctl32 shell32)
target_compile_options(tvsetup_not_admin PRIVATE ${TV_WARNINGS})
target_link_options(tvsetup_not_admin PRIVATE ${TV_WIN_LINK} ${TV_IMAGE_LINK})

file(GLOB TV_DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/driver/*.cpp)
if(TV_DRIVER_SOURCES)
  add_executable(driver ${TV_DRIVER_SOURCES})
  target_compile_options(driver PRIVATE ${TV_WARNINGS})
  target_compile_definitions(driver PRIVATE UNICODE _UNICODE)
  target_link_options(driver PRIVATE -municode -static -static-libgcc -static-libstdc++)
endif()

# The hook the driver sets to read which icon each message box shows.
add_library(box_icons SHARED ${CMAKE_SOURCE_DIR}/tests/e2e/box_icons/box_icons_hook.cpp)
set_target_properties(box_icons PROPERTIES PREFIX "" OUTPUT_NAME box_icons)
target_compile_options(box_icons PRIVATE ${TV_WARNINGS})
target_compile_definitions(box_icons PRIVATE UNICODE _UNICODE)
# Undecorated export names, so the driver finds box_icon_hook by that name.
target_link_options(box_icons PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)
if(TARGET driver)
  add_dependencies(driver box_icons)
endif()

# A launcher that starts a program on an invisible window station.
add_executable(hidden_run ${CMAKE_SOURCE_DIR}/tests/e2e/station/hidden_run.cpp)
target_compile_options(hidden_run PRIVATE ${TV_WARNINGS})
target_compile_definitions(hidden_run PRIVATE UNICODE _UNICODE)
target_link_options(hidden_run PRIVATE -municode -static -static-libgcc -static-libstdc++)

# Contract tests of the Windows platform layer, run under Wine.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The in-memory registry joins them, so that one process can compare
# registration over it with registration over Windows.
file(GLOB TV_CONTRACT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/contract/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/host/host_registry*.cpp)
if(TV_CONTRACT_SOURCES)
  add_executable(contract_tests ${TV_CONTRACT_SOURCES})
  target_link_libraries(contract_tests PRIVATE tvwin gtest gtest_main ole32 uuid shell32)
  target_compile_options(contract_tests PRIVATE ${TV_WARNINGS})
  target_compile_definitions(contract_tests PRIVATE TV_CONTRACT_WIN32=1)
  target_link_options(contract_tests PRIVATE -static -static-libgcc -static-libstdc++)
  # Reports the image path the environment adapter gives it, started by the
  # contract tests under misleading command lines; built beside them.
  add_executable(module_path_probe ${CMAKE_SOURCE_DIR}/tests/win32/probe/module_path_probe_win.cpp)
  target_link_libraries(module_path_probe PRIVATE tvwin ole32 uuid shell32)
  target_compile_options(module_path_probe PRIVATE ${TV_WARNINGS})
  target_link_options(module_path_probe PRIVATE -municode -static -static-libgcc -static-libstdc++)
  add_dependencies(contract_tests module_path_probe)
endif()
