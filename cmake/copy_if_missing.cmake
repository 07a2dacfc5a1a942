# cmake -DSOURCE=... -DTARGET=... -P copy_if_missing.cmake: copies only when TARGET is missing.
if(NOT EXISTS "${TARGET}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
