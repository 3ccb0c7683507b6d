# Copies each .ts file of TS_FILES into DIR and brings the copy up to date
# with the window's sources in SOURCE_DIR, as update_translations would: new
# texts come in unfinished, removed ones are marked vanished.
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name ${ts} NAME)
  file(COPY_FILE ${ts} ${DIR}/${name})
  execute_process(COMMAND ${LUPDATE} -silent -locations none ${SOURCE_DIR} -ts ${DIR}/${name}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}: ${result}")
  endif()
endforeach()
