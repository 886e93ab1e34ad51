# fernotool history-dump given a document dumps the history the editor saved
# for it (kept in the editor's own folder, found by the document's path), and
# says where that history would be when there is none.
# Run with -DTOOL=fernotool -DJSON=artwork.json -DHISTORY=file.fernohist -DOUT=folder.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(ENV{FERNO_DATA_HOME} ${OUT}/data)
execute_process(COMMAND ${TOOL} frn-make ${JSON} ${OUT}/day.frn RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "frn-make failed: ${made}")
endif()

execute_process(COMMAND ${TOOL} history-dump ${OUT}/day.frn RESULT_VARIABLE none ERROR_VARIABLE said)
if(none EQUAL 0)
  message(FATAL_ERROR "history-dump of a document without a saved history succeeded")
endif()
if(NOT said MATCHES "day.frn is a document; its saved history would be ([^,]+\\.fernohist), and there is none")
  message(FATAL_ERROR "history-dump of a document without a saved history said: ${said}")
endif()
set(saved ${CMAKE_MATCH_1})
if(NOT saved MATCHES "^${OUT}/data/history/[0-9A-F-]+\\.fernohist$")
  message(FATAL_ERROR "the saved history would not be in the editor's history folder: ${saved}")
endif()

configure_file(${HISTORY} ${saved} COPYONLY)
execute_process(COMMAND ${TOOL} history-dump ${OUT}/day.frn RESULT_VARIABLE dumped OUTPUT_VARIABLE shown ERROR_VARIABLE said)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "history-dump of a document with a saved history failed: ${said}")
endif()
if(NOT shown MATCHES "saved history of [^\n]*day.frn: ${saved}\n" OR NOT shown MATCHES "\nentries [0-9]+ ")
  message(FATAL_ERROR "history-dump of a document with a saved history showed: ${shown}")
endif()

# The history file itself still dumps, and a file that is neither says so.
execute_process(COMMAND ${TOOL} history-dump ${saved} RESULT_VARIABLE direct OUTPUT_VARIABLE shown)
if(NOT direct EQUAL 0 OR shown MATCHES "saved history of")
  message(FATAL_ERROR "history-dump of the history file itself: ${direct} ${shown}")
endif()
execute_process(COMMAND ${TOOL} history-dump ${JSON} RESULT_VARIABLE other ERROR_VARIABLE said)
if(other EQUAL 0 OR NOT said MATCHES "Not an Ferno history file")
  message(FATAL_ERROR "history-dump of a file that is no history said: ${said}")
endif()
