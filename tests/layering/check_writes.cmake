# Fails when a window file writes rows: a statement that inserts, updates,
# deletes or replaces rows, or a shared query's execSql, in the folders of the
# windows. Their writes go through the books (ledger/). A statement split
# over string literals and lines, or written in lower case, counts the same;
# one in a // comment does not. Run by ctest: cmake -DSOURCE_DIR=<root> -P <this file>.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(window_folders members sales messaging shell frame reports)

# Between two words of a statement: blanks, line ends, and the quotes of
# string literals written one after the other.
set(gap "[ \t\r\n\"]+")
set(name "[^ \t\r\n\";()]+")
set(patterns
  "INSERT${gap}(OR${gap}[A-Z]+${gap})?INTO${gap}${name}"
  "REPLACE${gap}INTO${gap}${name}"
  "DELETE${gap}FROM${gap}${name}"
  "UPDATE${gap}(OR${gap}[A-Z]+${gap})?${name}${gap}SET[ \t\r\n\"]"
  "EXECSQL[ \t]*\\(")

set(failures "")
set(checked 0)
foreach(folder IN LISTS window_folders)
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS found)
    math(EXPR checked "${checked} + 1")
    file(READ "${SOURCE_DIR}/${source}" content)
    # Upper case keeps every byte where it was, so a match's place is the
    # same in the file.
    string(TOUPPER "${content}" upper)
    foreach(pattern IN LISTS patterns)
      string(REGEX MATCHALL "${pattern}" matches "${upper}")
      set(from 0)
      foreach(match IN LISTS matches)
        string(SUBSTRING "${upper}" ${from} -1 rest)
        string(FIND "${rest}" "${match}" at)
        math(EXPR at "${from} + ${at}")
        string(LENGTH "${match}" length)
        math(EXPR from "${at} + ${length}")
        string(SUBSTRING "${upper}" 0 ${at} before)
        # A comment may name a statement without running it.
        string(REGEX MATCH "[^\n]*$" line_so_far "${before}")
        if(line_so_far MATCHES "//")
          continue()
        endif()
        string(REGEX MATCHALL "\n" ends "${before}")
        list(LENGTH ends line)
        math(EXPR line "${line} + 1")
        string(SUBSTRING "${content}" ${at} ${length} shown)
        string(REGEX REPLACE "${gap}" " " shown "${shown}")
        string(APPEND failures "  ${source}:${line}: ${shown}\n")
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "No window file found under ${SOURCE_DIR}")
endif()
if(failures)
  message(FATAL_ERROR "Window files that write rows (write them through ledger/):\n${failures}")
endif()
message(STATUS "${checked} window files write no rows")
