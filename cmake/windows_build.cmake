# The Windows programs (gui/, cli/): whenever Debian's MinGW-w64 compiler is
# installed (or QUILLARK_WINDOWS=ON asks for it), the normal build configures
# the same source tree a second time with cmake/mingw-w64.cmake in
# build/windows/, and tests the programs there under Wine
# (scripts/wine-gui-test.sh).
if(CMAKE_CROSSCOMPILING OR QUILLARK_WINDOWS STREQUAL "OFF")
  return()
endif()
find_program(QUILLARK_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT QUILLARK_MINGW_CXX)
  if(QUILLARK_WINDOWS STREQUAL "ON")
    message(FATAL_ERROR "QUILLARK_WINDOWS=ON needs x86_64-w64-mingw32-g++ (scripts/setup.sh test installs it)")
  endif()
  message(STATUS "Quillark GUI: no x86_64-w64-mingw32-g++, the Windows programs are not built")
  if(QUILLARK_TESTS)
    # Said as a skipped test, so a run without the cross compiler shows it.
    add_test(NAME gui_windows_program COMMAND ${CMAKE_COMMAND} -E echo
      "skipped: the Windows programs are not built (no x86_64-w64-mingw32-g++)")
    set_tests_properties(gui_windows_program PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
  endif()
  return()
endif()

# The same source tree, configured for Windows.
set(QUILLARK_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
quillark_cross_build(quillark_windows ${QUILLARK_WINDOWS_DIR}
  ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
  BYPRODUCTS
    ${QUILLARK_WINDOWS_DIR}/gui/quillark_gui.exe
    ${QUILLARK_WINDOWS_DIR}/gui/gui_test_driver.exe
    ${QUILLARK_WINDOWS_DIR}/cli/quillark.exe)

if(QUILLARK_TESTS)
  # Starts its own Xvfb and a fresh Wine prefix, and removes both after;
  # exits 77 (skipped, with the reason) when Wine or Xvfb is missing.
  add_test(NAME gui_windows_program
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-gui-test.sh ${QUILLARK_WINDOWS_DIR})
  set_tests_properties(gui_windows_program PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
