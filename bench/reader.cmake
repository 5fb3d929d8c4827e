# The reader's code and font size, start-up and page-turn cycles in the
# emulator core. Run with `cmake --build <dir> --target bench_reader`.
add_executable(quillark_reader_cycles ${CMAKE_CURRENT_LIST_DIR}/reader_cycles.cpp)
target_link_libraries(quillark_reader_cycles PRIVATE reader_console quillark_stages)

add_custom_target(bench_reader
  COMMAND quillark_reader_cycles ${PROJECT_SOURCE_DIR}/samples/alice29.txt
  DEPENDS quillark_reader_cycles
  USES_TERMINAL
  COMMENT "Reader size, start-up and page-turn cycles")
add_dependencies(bench bench_reader)
