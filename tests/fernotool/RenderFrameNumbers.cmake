# fernotool render counts frames from 0: the last frame renders, the one
# after it is refused with a message that says how frames are counted.
# Run with -DTOOL=fernotool -DJSON=artwork.json -DOUT=folder.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} frn-make ${JSON} ${OUT}/two-frames.frn RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "frn-make failed: ${made}")
endif()
execute_process(COMMAND ${TOOL} render ${OUT}/two-frames.frn ${OUT}/last.png --frame 1 RESULT_VARIABLE last)
if(NOT last EQUAL 0)
  message(FATAL_ERROR "render --frame 1 of a two-frame file failed: ${last}")
endif()
execute_process(COMMAND ${TOOL} render ${OUT}/two-frames.frn ${OUT}/past.png --frame 2
  RESULT_VARIABLE past ERROR_VARIABLE said)
if(past EQUAL 0)
  message(FATAL_ERROR "render --frame 2 of a two-frame file succeeded")
endif()
if(NOT said MATCHES "has no frame 2: frames count from 0, and its 2 frames are 0 to 1")
  message(FATAL_ERROR "render --frame 2 said: ${said}")
endif()

# A file of one frame says so, not "its 1 frames are 0 to 0".
file(READ ${JSON} two)
string(JSON one REMOVE "${two}" frames 1)
file(WRITE ${OUT}/one-frame.json "${one}")
execute_process(COMMAND ${TOOL} frn-make ${OUT}/one-frame.json ${OUT}/one-frame.frn RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "frn-make of one frame failed: ${made}")
endif()
execute_process(COMMAND ${TOOL} render ${OUT}/one-frame.frn ${OUT}/past.png --frame 1
  RESULT_VARIABLE past ERROR_VARIABLE said)
if(past EQUAL 0 OR NOT said MATCHES "has no frame 1: frames count from 0, and its only frame is 0")
  message(FATAL_ERROR "render --frame 1 of a one-frame file said: ${said}")
endif()
