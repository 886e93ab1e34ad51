# fernotool image-open reads pictures as File > Open does: a TIFF and a BMP
# open as one-frame artworks of their size. Run with -DTOOL=fernotool
# -DTIFF=picture.tif -DBMP=picture.bmp.
foreach(picture ${TIFF} ${BMP})
  execute_process(COMMAND ${TOOL} image-open ${picture} RESULT_VARIABLE opened OUTPUT_VARIABLE json ERROR_VARIABLE said)
  if(NOT opened EQUAL 0)
    message(FATAL_ERROR "image-open ${picture} failed: ${said}")
  endif()
  if(NOT json MATCHES "\"width\": *[1-9]")
    message(FATAL_ERROR "image-open ${picture} printed no artwork: ${json}")
  endif()
endforeach()
