# The book builder's throughput and memory on a 30 MB and a 300 MB book,
# against fold -s. Run with `cmake --build <dir> --target bench_builder`.
add_executable(quillark_builder_throughput ${CMAKE_CURRENT_LIST_DIR}/builder_throughput.cpp)
target_link_libraries(quillark_builder_throughput PRIVATE quillark_stages)

add_custom_target(bench_builder
  COMMAND quillark_builder_throughput ${PROJECT_SOURCE_DIR}/samples/alice29.txt
          ${CMAKE_CURRENT_BINARY_DIR} $<TARGET_FILE:quillark> 30 300
  DEPENDS quillark_builder_throughput quillark
  USES_TERMINAL
  COMMENT "Text stages on 30 MB and 300 MB books, beside fold -s; quillark build against quillark wrap")
add_dependencies(bench bench_builder)
