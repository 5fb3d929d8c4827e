# The reader's LZ77 encoder against greedy parses. Run with
# `cmake --build <dir> --target bench_lz77`.
add_executable(quillark_lz77_bench ${CMAKE_CURRENT_LIST_DIR}/lz77_bench.cpp)
target_link_libraries(quillark_lz77_bench PRIVATE reader_lz77 reader_font)

add_custom_target(bench_lz77
  COMMAND quillark_lz77_bench ${PROJECT_SOURCE_DIR}/samples/alice29.txt
  DEPENDS quillark_lz77_bench
  USES_TERMINAL
  COMMENT "Optimal LZ77 parse against greedy parses")
add_dependencies(bench bench_lz77)
