# The sanitizer build's first and last test: STEP=clear empties the folder
# REPORTS where every test process writes its sanitizer reports; STEP=check
# prints what the run left there and fails if it left anything.
if(STEP STREQUAL "clear")
  file(REMOVE_RECURSE ${REPORTS})
  file(MAKE_DIRECTORY ${REPORTS})
  return()
endif()
file(GLOB reports ${REPORTS}/*)
if(NOT reports)
  return()
endif()
foreach(report ${reports})
  file(READ ${report} text)
  message("${report}:\n${text}")
endforeach()
list(LENGTH reports count)
message(FATAL_ERROR "${count} sanitizer report(s)")
