# Fails when a folder includes a header of a folder above it, so the layers
# the libraries declare hold for headers too (a header-only include never
# fails at link time). Run by ctest: cmake -DSOURCE_DIR=<root> -P <this file>.

# folder -> the header folders it may include (its own always).
set(allowed_platform "")
set(allowed_data "platform/error.h;platform/gridsource.h")
# The books read the clock (platform/environment.h); no widget header.
set(allowed_ledger "data;platform/error.h;platform/gridsource.h;platform/environment.h")
set(allowed_reports "data;platform")
set(allowed_frame "data;platform")
set(windows_may "members;sales;messaging;frame;ledger;reports;data;platform")
set(allowed_members "${windows_may}")
set(allowed_sales "${windows_may}")
set(allowed_messaging "${windows_may}")
set(allowed_shell "${windows_may}")
# makeshop writes the benchmark shop with the benchmarks' own generator;
# maketemplate the sample workbook with the grid export's XLS writer.
set(allowed_tools "data;platform/error.h;platform/gridsource.h;platform/gridexport.h;bench/shopdata.h")

set(failures "")
foreach(folder platform data ledger reports frame members sales messaging shell tools)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(top STREQUAL folder)
        continue()
      endif()
      set(ok FALSE)
      foreach(permitted IN LISTS allowed_${folder})
        if(header STREQUAL permitted OR top STREQUAL permitted)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
        string(APPEND failures "  ${where} includes \"${header}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes across the layers:\n${failures}")
endif()
