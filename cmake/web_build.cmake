# The browser page (web/): whenever Debian's emscripten is installed, the
# normal build configures the same source tree a second time with its
# toolchain in build/web/, whose page/ then holds the whole page. The reader image
# comes from this build, since its assembler is a host program.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(QUILLARK_WEB_DIR ${CMAKE_BINARY_DIR}/web)

find_program(QUILLARK_EMXX em++)
find_program(QUILLARK_EM_CONFIG em-config)
# The sanitizers do not reach the page: its build would only be repeated.
if(QUILLARK_EMXX AND QUILLARK_EM_CONFIG AND NOT QUILLARK_SANITIZE)
  execute_process(COMMAND ${QUILLARK_EM_CONFIG} EMSCRIPTEN_ROOT
    OUTPUT_VARIABLE emscripten_root OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE em_config_failed)
  set(emscripten_toolchain ${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
  # Debian's em++ finds the JavaScript parser its optimizer needs there.
  set(QUILLARK_EM_NODE_PATH /usr/share/nodejs CACHE PATH "NODE_PATH for emscripten's tools")
  # The worker's inflater for EPUB books: Debian's node-pako.
  set(QUILLARK_PAKO_INFLATE /usr/share/nodejs/pako/dist/pako_inflate.min.js CACHE FILEPATH
      "pako's inflate-only build (Debian's node-pako)")
  if(em_config_failed OR NOT EXISTS ${emscripten_toolchain})
    message(STATUS "Quillark page: emscripten's CMake toolchain not found, the page is not built")
  elseif(NOT EXISTS ${QUILLARK_PAKO_INFLATE})
    message(STATUS "Quillark page: no ${QUILLARK_PAKO_INFLATE} (scripts/setup.sh test installs "
                   "node-pako), the page is not built")
  else()
    quillark_cross_build(quillark_web ${QUILLARK_WEB_DIR} ${emscripten_toolchain}
      ARGS
        -DQUILLARK_EM_NODE_PATH=${QUILLARK_EM_NODE_PATH}
        -DQUILLARK_PAKO_INFLATE=${QUILLARK_PAKO_INFLATE}
      BYPRODUCTS
        ${QUILLARK_WEB_DIR}/page/index.html
        ${QUILLARK_WEB_DIR}/page/quillark.js
        ${QUILLARK_WEB_DIR}/page/quillark-module.js)
  endif()
else()
  message(STATUS "Quillark page: no em++ (scripts/setup.sh test installs emscripten), the page is not built")
endif()

# The page in headless Chromium, checked against the command line. It skips
# (77) with the reason when the page, the browser, its driver or Selenium is
# missing. Debian's python3-selenium belongs to Debian's own Python.
if(QUILLARK_TESTS AND NOT QUILLARK_SANITIZE)
  find_program(QUILLARK_TEST_PYTHON python3 HINTS /usr/bin)
  set(emulator_screens "")
  if(TARGET web_emulator_screens)
    set(emulator_screens --emulator-screens $<TARGET_FILE:web_emulator_screens>)
  endif()
  add_test(NAME web_page_in_browser
    COMMAND ${QUILLARK_TEST_PYTHON} ${PROJECT_SOURCE_DIR}/web/tests/browser_test.py
      --page ${QUILLARK_WEB_DIR}/page
      --quillark $<TARGET_FILE:quillark>
      --sample ${PROJECT_SOURCE_DIR}/samples/alice29.txt
      ${emulator_screens})
  set_tests_properties(web_page_in_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
