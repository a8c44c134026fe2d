# The layer check catches what it is for: runs check_layers.cmake on a small
# tree and layer list made here, with one breach of each kind, and expects
# each to be named and the allowed includes to pass.
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<folder> -P check_layers_selftest.cmake
cmake_minimum_required(VERSION 3.25)

set(_src ${WORK}/src)
file(REMOVE_RECURSE ${WORK})
function(source path)
  file(WRITE ${_src}/${path} "${ARGN}\n")
endfunction()
source(jobs/batch.cpp "#include \"jobs/batch.h\"\n#include \"store/settings_store.h\"")
source(store/settings_store.cpp "#include \"app/version.h\"\n#include <QString>\n#include \"cp1250.h\"")
source(device/device_job_data.h "#pragma once")
source(config/fiscal_settings_page.cpp "#include \"device/device_job_data.h\"\n#include \"service/service_events_dialog.h\"")
source(service/logo_page.cpp "#include \"config/line_editor_dialog.h\"")
source(journal/records_page.cpp "#include \"fiscalmem/fm_viewer_dialog.h\"\n#include \"fiscalmem/fm_jobs.h\"")
source(fiscalmem/fm_jobs.h "#pragma once")
source(link/job_engine.cpp "#include \"widgets/ui_call.h\"")
source(widgets/ui_call.cpp "#include \"link/job_engine.h\"")
source(app/main.cpp "#include \"config/fiscal_settings_page.h\"")
file(WRITE ${WORK}/layers.txt [[
# the order of the real list, with reasons of its own
layer 1 text tervocomm : below everything
layer 2 jobs : the runtime
layer 3 widgets : shared widgets
layer 4 store device config fiscalmem journal service : features
layer 5 app : the composition root
core config device : job data
core journal fiscalmem : fiscal-memory controls
core service config : the line editor (Qt-free part only)
core fiscalmem device : a reason no include needs
]])

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${_src} -DLAYERS=${WORK}/layers.txt -P ${CHECK}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
file(REMOVE_RECURSE ${WORK})

set(_expected
  "src/jobs/batch.cpp: #include \"store/settings_store.h\": jobs/ (layer 2) includes the higher layer store/ (layer 4)"
  "src/store/settings_store.cpp: #include \"app/version.h\": nothing includes app/"
  "src/config/fiscal_settings_page.cpp: #include \"service/service_events_dialog.h\": config/ may not include service/"
  "src/service/logo_page.cpp: #include \"config/line_editor_dialog.h\": service/ may read only the Qt-free core of config/, not its widgets"
  "src/journal/records_page.cpp: #include \"fiscalmem/fm_viewer_dialog.h\": journal/ may read only the Qt-free core of fiscalmem/, not its widgets"
  "src/link/: the folder has no layer"
  "ring of includes: config -> service -> config"
  "ring of includes: link -> widgets -> link"
  "no file of fiscalmem/ includes device/ any more"
)
set(_missing "")
foreach(_line IN LISTS _expected)
  string(FIND "${_out}" "${_line}" _at)
  if(_at EQUAL -1)
    string(APPEND _missing "\n  ${_line}")
  endif()
endforeach()
foreach(_allowed "config/fiscal_settings_page.cpp: #include \"device/" "journal/records_page.cpp: #include \"fiscalmem/fm_jobs.h\""
                 "store/settings_store.cpp: #include <" "cp1250.h")
  string(FIND "${_out}" "${_allowed}" _at)
  if(NOT _at EQUAL -1)
    string(APPEND _missing "\n  (an allowed include was reported: ${_allowed})")
  endif()
endforeach()
if(_rc EQUAL 0 OR _missing)
  message(FATAL_ERROR "the layer check (exit ${_rc}) missed:${_missing}\nIt said:\n${_out}")
endif()
