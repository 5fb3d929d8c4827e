# quillark_add_test(NAME SOURCE... [LIBRARIES LIB...] [DEFINITIONS DEF...] [USES_QUILLARK])
#
# One GoogleTest program from its sources, linked with the test-support
# library and gtest_main; ctest runs each of its cases as a test of its own.
# USES_QUILLARK: the cases run the quillark program of this build, whose path
# QUILLARK_PROGRAM gives (Quillark() in tests/support/run_shell.h).
function(quillark_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "USES_QUILLARK" "" "LIBRARIES;DEFINITIONS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} quillark_test_support GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  if(arg_USES_QUILLARK)
    target_compile_definitions(${name} PRIVATE QUILLARK_PROGRAM="$<TARGET_FILE:quillark>")
    add_dependencies(${name} quillark)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
endfunction()
