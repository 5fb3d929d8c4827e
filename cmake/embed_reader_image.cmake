# cmake -DIMAGE=reader_image.bin -DOUTPUT=reader_image.cpp -P embed_reader_image.cmake
#
# Writes the C++ source of the ReaderImage constant from the first 8192
# bytes of IMAGE: the reader image this build assembled, or a prebuilt one
# (QUILLARK_READER_IMAGE), which may also be any book quillark made, since
# every book starts with the image.
file(READ "${IMAGE}" hex LIMIT 8192 HEX)
string(LENGTH "${hex}" digits)
if(NOT digits EQUAL 16384)
  message(FATAL_ERROR "${IMAGE}: a reader image has 8192 bytes")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "    \\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${IMAGE} by cmake/embed_reader_image.cmake; do not edit.\n"
  "#include \"reader/image/reader_image.h\"\n\n"
  "const unsigned char ReaderImage[kReaderImageSize] = {\n${bytes}};\n")
