# cmake -DSOURCE=a -DDESTINATION=b -P copy_if_missing.cmake
# Puts a file in place only where there is none yet, so that a copy the user edited stays.
if(NOT EXISTS "${DESTINATION}")
  file(COPY_FILE "${SOURCE}" "${DESTINATION}")
endif()
