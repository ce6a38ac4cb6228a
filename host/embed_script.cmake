# Turns the simulation script into a C++ source: three byte arrays that,
# joined in order, give the script with CR LF line ends. Run as
#   cmake -DSOURCE=<script> -DOUTPUT=<file.cpp> -P embed_script.cmake
file(READ "${SOURCE}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Every line end becomes CR LF, whatever the file holds.
string(REPLACE "0x0d,0x0a," "0x0a," bytes "${bytes}")
string(REPLACE "0x0a," "0x0d,0x0a," bytes "${bytes}")

# Three pieces, cut at a third and two thirds of the bytes.
string(LENGTH "${bytes}" length)
math(EXPR count "${length} / 5")
math(EXPR cut1 "(${count} / 3) * 5")
math(EXPR cut2 "(${count} * 2 / 3) * 5")
math(EXPR len1 "${cut1}")
math(EXPR len2 "${cut2} - ${cut1}")
string(SUBSTRING "${bytes}" 0 ${len1} piece1)
string(SUBSTRING "${bytes}" ${cut1} ${len2} piece2)
string(SUBSTRING "${bytes}" ${cut2} -1 piece3)

set(text "// Made at build time from host/simulation.yarel by host/embed_script.cmake.\n")
string(APPEND text "#include \"host/simulation_script.h\"\n\nnamespace {\n")
foreach(i 1 2 3)
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" lines "${piece${i}}")
  string(APPEND text "const unsigned char piece${i}[] = {\n${lines}0};\n")
endforeach()
string(APPEND text "}  // namespace\n\n")
string(APPEND text "const char* const simulation_script_pieces[SIMULATION_SCRIPT_PIECES] = {\n")
string(APPEND text "    reinterpret_cast<const char*>(piece1),\n")
string(APPEND text "    reinterpret_cast<const char*>(piece2),\n")
string(APPEND text "    reinterpret_cast<const char*>(piece3),\n};\n")

# Rewritten only when it changes, so an unchanged script rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
