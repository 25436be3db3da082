# Makes the manual page from the program's own --help, so the two never disagree:
#   cmake -DPROGRAM=heartwood -DVERSION=0.1.0 -DOUT=heartwood.6 -P man_page.cmake
# --help is read as: the usage lines, a blank line, the options (two spaces, the option, its
# words; deeper-indented lines go on with them), then paragraphs, which become NOTES.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()

# roff: backslashes and hyphens are escaped, and a line may not start with a dot or a quote.
function(roff text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(part usage)
set(synopsis "")
set(options "")
set(notes "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    if(part STREQUAL "usage")
      set(part options)
    elseif(part STREQUAL "options")
      set(part notes)
    else()
      string(APPEND notes ".PP\n")
    endif()
    continue()
  endif()
  if(part STREQUAL "usage")
    string(REGEX REPLACE "^usage:" "" line "${line}")
    string(STRIP "${line}" line)
    roff("${line}" line)
    string(APPEND synopsis "${line}\n.br\n")
  elseif(part STREQUAL "options")
    if(line MATCHES "^  (-[^ ]*( [A-Z|-]+)?)  +(.*)$")
      roff("${CMAKE_MATCH_1}" option)
      roff("${CMAKE_MATCH_3}" words)
      string(APPEND options ".TP\n.B ${option}\n${words}\n")
    else()
      string(STRIP "${line}" line)
      roff("${line}" line)
      string(APPEND options "${line}\n")
    endif()
  else()
    roff("${line}" line)
    string(APPEND notes "${line}\n")
  endif()
endforeach()

file(WRITE ${OUT} ".TH HEARTWOOD 6 \"\" \"heartwood ${VERSION}\" \"Games\"
.SH NAME
heartwood \\- a gentle game of hearts and stories
.SH SYNOPSIS
.nf
${synopsis}.fi
.SH DESCRIPTION
Hearts appear at random places over the stage and fade away within a few seconds: tap (or
click) one before it is gone. Spend them on \\fBUpgrade\\fR to raise the stage from level 1 to
12; every level shows a new picture, opens a story and adds an ending to the gallery.
.SH OPTIONS
${options}.SH NOTES
${notes}.SH FILES
.TP
.I $XDG_DATA_HOME/heartwood/heartwood.db
The saved game (without XDG_DATA_HOME, in ~/.local/share/heartwood), beside
.I settings.db,
which holds the sound setting.
")
