# quillark_cross_build(TARGET BINARY_DIR TOOLCHAIN [ARGS ARG...] BYPRODUCTS FILE...)
#
# TARGET builds the same source tree a second time, configured with
# TOOLCHAIN in BINARY_DIR, without tests or benchmarks. The reader image
# comes from this build, since its assembler is a host program; ARGS are
# more -D settings for the inner build, BYPRODUCTS the files it makes.
include(ExternalProject)

function(quillark_cross_build target dir toolchain)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ARGS;BYPRODUCTS")
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${toolchain}
      -DCMAKE_BUILD_TYPE=Release
      -DQUILLARK_TESTS=OFF
      -DQUILLARK_BENCH=OFF
      ${arg_ARGS}
      -DQUILLARK_READER_IMAGE=${READER_IMAGE_BIN}
      -DQUILLARK_READER_AIDS=${READER_AIDS_BIN}
    INSTALL_COMMAND ""
    # The inner build is incremental; always asking it keeps it up to date.
    BUILD_ALWAYS ON
    DEPENDS reader_image
    BUILD_BYPRODUCTS ${arg_BYPRODUCTS}
  )
endfunction()
