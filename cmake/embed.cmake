# Turns the files of resources/ into one C++ source, so that the program carries its
# menus, dialogs, strings, bitmaps and help text and never depends on finding them on disk.
# Called as: cmake -DOUT=file.cpp -DROOT=dir -DFILES="a;b" -P embed.cmake
set(body "")
set(table "")
set(i 0)
foreach(f ${FILES})
  file(READ "${ROOT}/${f}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "static const unsigned char kFile${i}[] = {${bytes}0x00};\n")
  string(APPEND table "  {\"${f}\", kFile${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from resources/ at build time. Do not edit.\n#include \"resources/embedded.h\"\nnamespace resources {\n${body}static const EmbeddedFile kFiles[] = {\n${table}  {nullptr, nullptr, 0}};\nconst EmbeddedFile* EmbeddedFileTable() { return kFiles; }\n}  // namespace resources\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
