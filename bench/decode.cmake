# The decoding stage's throughput and memory on a 30 MB and a 300 MB UTF-8
# book, against fold -s. Run with `cmake --build <dir> --target bench_decode`.
add_executable(quillark_decode_throughput ${CMAKE_CURRENT_LIST_DIR}/decode_throughput.cpp)
target_link_libraries(quillark_decode_throughput PRIVATE quillark_stages)

add_custom_target(bench_decode
  COMMAND quillark_decode_throughput ${PROJECT_SOURCE_DIR}/samples/alice29.txt
          ${CMAKE_CURRENT_BINARY_DIR} 30 300
  DEPENDS quillark_decode_throughput
  USES_TERMINAL
  COMMENT "The decoding stage on 30 MB and 300 MB UTF-8 books, beside fold -s")
add_dependencies(bench bench_decode)
