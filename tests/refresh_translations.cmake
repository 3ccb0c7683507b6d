# SPDX-License-Identifier: GPL-3.0-or-later
# Copies TS_FILE into DIR and brings the copy up to date with the sources in
# SOURCE_DIRS (folders under ROOT, separated by |), as update_translations would: new texts come in unfinished,
# removed ones are marked vanished.
get_filename_component(name ${TS_FILE} NAME)
file(COPY_FILE ${TS_FILE} ${DIR}/${name})
string(REPLACE "|" ";" dirs "${SOURCE_DIRS}")
list(TRANSFORM dirs PREPEND ${ROOT}/)
execute_process(COMMAND ${LUPDATE} -silent -locations none ${dirs} -ts ${DIR}/${name} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed on ${name}: ${result}")
endif()
