# Writes OUT, a C++ source holding every PO file of PO_DIR (and the template) as text, so that
# every build, the browser's included, carries its catalogues without a file system, less
# their comments.
#   cmake -DPO_DIR=... -DOUT=... -P embed_catalogues.cmake
file(GLOB files ${PO_DIR}/*.po ${PO_DIR}/*.pot)
list(SORT files)
set(body "// Made by cmake/embed_catalogues.cmake from po/; not edited by hand.\n")
string(APPEND body "#include \"game/content/embedded_po.h\"\n\nnamespace game::words {\n\n")
string(APPEND body "const EmbeddedPo kEmbeddedPo[] = {\n")
set(count 0)
foreach(f ${files})
  get_filename_component(name ${f} NAME_WE)
  get_filename_component(ext ${f} EXT)
  if(ext STREQUAL ".pot")
    set(name "")
  endif()
  file(READ ${f} text)
  # The translators' comments (#. #: # ...) stay in po/: the game reads only the flags (#,).
  # Each comment line leaves an empty one, so a line number in a message about the
  # catalogue is still the file's.
  string(REGEX REPLACE "\n#[^,\n][^\n]*" "\n" text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  string(FIND "${text}" ")hwpo\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${f} holds the text )hwpo\" and cannot be embedded")
  endif()
  string(APPEND body "    {\"${name}\", R\"hwpo(${text})hwpo\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND body "};\nconst size_t kEmbeddedPoCount = ${count};\n\n}  // namespace game::words\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL body)
    return()
  endif()
endif()
file(WRITE ${OUT} "${body}")
