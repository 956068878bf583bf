# Fails when a file includes a header of a layer above its own, so the layers
# the libraries declare hold for headers too (a header-only include never
# fails at link time). Every folder is read recursively. Run by ctest:
# cmake -DSOURCE_DIR=<root> -P <this file>.
cmake_minimum_required(VERSION 3.25)

# folder -> the header folders or files it may include besides its own folder.
# A file is judged by the deepest folder listed here that holds it.
set(core "platform/error.h;platform/gridsource.h;platform/clock.h")
set(allowed_platform "")
set(allowed_data "${core}")
# The books: the data module and the widget-free part of platform.
set(allowed_ledger "data;${core}")
set(allowed_reports "data;platform")
# frame shows the books' refusals; it needs their type alone.
set(allowed_frame "data;platform;ledger/refusal.h")
set(windows_may "members;sales;messaging;frame;ledger;reports;data;platform")
set(allowed_members "${windows_may}")
set(allowed_sales "${windows_may}")
set(allowed_messaging "${windows_may}")
set(allowed_shell "${windows_may}")
set(allowed_app "shell;${windows_may}")
# The workbook reading benchmark writes its workbooks with the tests' builder.
set(allowed_bench "shell;${windows_may};tests/support/workbook.h")
# makeshop writes the benchmark shop with the benchmarks' own generator;
# maketemplate the sample workbook with the grid export's XLS writer.
set(allowed_tools "data;${core};platform/gridexport.h;bench/shopdata.h")
# The workbook reader runs as a process of its own: it uses nothing of the program.
set(allowed_tools/xlsdump "")
# The tests of the books and the data module run on the data fixture, which
# links no window.
set(data_fixture "tests/support/datatest.h;tests/support/builders.h;tests/support/otherconnection.h;tests/support/workbook.h")
set(allowed_tests/ledger "ledger;data;${core};${data_fixture}")
set(allowed_tests/data "data;ledger;${core};${data_fixture}")
set(folders platform data ledger reports frame members sales messaging shell app bench tools tools/xlsdump
            tests/ledger tests/data)

# The widget-free files of platform may include only each other.
set(core_files "${core};platform/clock.cpp")
# The data fixture's own files.
set(data_fixture_files "${data_fixture};tests/support/datatest.cpp;tests/support/builders.cpp;tests/support/datamain.cpp")
list(APPEND data_fixture_files tests/support/otherconnection.cpp tests/support/workbook.cpp)

set(failures "")
set(checked 0)
set(sources "")
foreach(top platform data ledger reports frame members sales messaging shell app bench tools tests)
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.cpp")
  list(APPEND sources ${found})
endforeach()
foreach(source IN LISTS sources)
  # The deepest listed folder holding the file.
  set(folder "")
  foreach(candidate IN LISTS folders)
    string(LENGTH "${candidate}" n)
    string(LENGTH "${folder}" m)
    if(source MATCHES "^${candidate}/" AND n GREATER m)
      set(folder "${candidate}")
    endif()
  endforeach()
  if(source IN_LIST data_fixture_files)
    set(folder "tests/support")
    set(permitted_list "ledger;data;${core};${data_fixture}")
    set(own "")
  elseif(folder STREQUAL "")
    continue() # the window tests, build folders
  else()
    set(permitted_list "${allowed_${folder}}")
    set(own "${folder}")
  endif()
  math(EXPR checked "${checked} + 1")
  if(source IN_LIST core_files)
    set(permitted_list "${core}")
    set(own "")
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    set(ok FALSE)
    if(NOT own STREQUAL "" AND header MATCHES "^${own}/")
      set(ok TRUE)
    endif()
    foreach(permitted IN LISTS permitted_list)
      if(header STREQUAL permitted OR header MATCHES "^${permitted}/")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND failures "  ${source} includes \"${header}\"\n")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "No source file found under ${SOURCE_DIR}")
endif()
if(failures)
  message(FATAL_ERROR "Includes across the layers:\n${failures}")
endif()
message(STATUS "${checked} files keep to their layers")
