# The three manuals were built as PDFs whose text holds their key headings and
# what they must say; the application manual carries the program's own charts,
# and its settings table agrees with the Config.ini that is installed.
# Run as: cmake -DPDFTOTEXT=... -DPDFIMAGES=... -DBIN=... -DSOURCE=... -P check_manuals.cmake
function(pdf_text pdf out)
  if(NOT EXISTS "${BIN}/${pdf}")
    message(FATAL_ERROR "${BIN}/${pdf} was not built")
  endif()
  execute_process(COMMAND "${PDFTOTEXT}" "${BIN}/${pdf}" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${pdf} is not a readable PDF (pdftotext: ${rc})")
  endif()
  # Line breaks of the layout become blanks, so a heading may wrap.
  string(REGEX REPLACE "[ \r\n]+" " " text "${text}")
  # The typesetter joins f+i and f+l into ligatures.
  string(REPLACE "ﬁ" "fi" text "${text}")
  string(REPLACE "ﬂ" "fl" text "${text}")
  # A ";" cannot stand in a CMake list item: "[" stands for it in the headings.
  string(REPLACE ";" "[" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect_text pdf)
  pdf_text(${pdf} text)
  foreach(heading IN LISTS ARGN)
    string(FIND "${text}" "${heading}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${pdf} lacks \"${heading}\"")
    endif()
  endforeach()
endfunction()

expect_text(EN_Program_manual.pdf
  "RZ-37m connect — Application manual" "Menus" "Receive data" "Open the stress database"
  "Convert to stress (MPa)" "Arrange by record" "Linear chart" "Circular chart"
  "Contour plot 3x12" "Surface (custom)" "The instrument's files" "Stress_DB.csv"
  "Apply item" "Save DB" "Reload DB" "Export to Excel file (XLS)" "Settings (Config.ini)"
  "StressDBItem" "Transparent3D" "Troubleshooting the connection on Linux" "dialout"
  "The port is in use" "Measurement files (CSV)" "The survey record (NAME.survey)"
  "Survey details..." "rz37m-tool survey FILE.csv"
  "Where the program keeps its files" "/usr/lib/rz37m-connect" "~/.local/share/Norvane/RZ-37m"
  "/usr/lib/udev/rules.d/70-rz37m-connect.rules" "rz37m-udev.tar.gz" "sh install.sh"
  "Inspection report..." "The inspection report" "at most 65 535 rows" "If missing"
  "Recent files" "Table with header (spreadsheets)" "decimal comma" "rz37m-tool table"
  "Limits, gradient zones and the verdict" "The limits are yours." "rz37m-tool zones FILE.csv"
  "Stress concentration zones: N"
  # An unmatched "[" joins the list items after it: this one comes last.
  "10:42:05[05,43")

# What the manual must no longer say: that every file lives beside the program,
# and a rule to write by hand although one is installed.
pdf_text(EN_Program_manual.pdf text)
foreach(stale "Files beside the program" "99-rz37m.rules" "GROUP=")
  string(FIND "${text}" "${stale}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "EN_Program_manual.pdf still says \"${stale}\"")
  endif()
endforeach()

# The main window, the stress database window and the linear, circular and
# contour charts, drawn by the program, are in it.
execute_process(COMMAND "${PDFIMAGES}" -list "${BIN}/EN_Program_manual.pdf"
                OUTPUT_VARIABLE images RESULT_VARIABLE rc)
string(REGEX MATCHALL "\n +[0-9]+ +[0-9]+ +image +[0-9]+ +[0-9]+" found "${images}")
list(LENGTH found count)
if(NOT rc EQUAL 0 OR count LESS 5)
  message(FATAL_ERROR "EN_Program_manual.pdf holds ${count} pictures, not the 5:\n${images}")
endif()

# Every installed setting appears in the settings table with its installed value
# ("| View | Pages | 1 |"), so the manual cannot drift from the file.
file(STRINGS "${SOURCE}/setup/payload/Config.ini" config)
file(READ "${SOURCE}/docs/manuals/program_manual.md" manual)
foreach(line IN LISTS config)
  string(STRIP "${line}" line)
  if(line MATCHES "^\\[(.*)\\]$")
    set(section "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([A-Za-z0-9]+)=(.+)$")
    set(row "| ${section} | ${CMAKE_MATCH_1} | ${CMAKE_MATCH_2} |")
    string(FIND "${manual}" "${row}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the settings table lacks \"${row}\" of the installed Config.ini")
    endif()
  endif()
endforeach()
expect_text(EN_RZ-37m_manual.pdf
  "RZ-37m metal stress indicator" "Connecting the RZ-37m" "Identification" "RZ-37m SN01234"
  "The clock" "Synchronize clock" "The stored files" "Delete all" "What each view shows for the RZ-37m")
expect_text(EN_RZ-48_manual.pdf
  "RZ-48 metal stress scanner" "Connecting the RZ-48" "Identification" "RZ-48 SN01234"
  "The clock" "Synchronize clock" "The stored files" "What each view shows for the RZ-48")
