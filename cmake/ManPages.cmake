# SPDX-License-Identifier: GPL-3.0-or-later
# The man pages zorventala-cli(1) and zorventala(1), made with pandoc from
# docs/cli.md and docs/window.md, so that the reference is written once, and
# installed gzip-compressed into share/man/man1.
#
# pandoc writes every character outside ASCII as a groff escape, so the pages
# show "Зорвентала.dat" whatever the reader's locale; it reads the Markdown
# as UTF-8, which is why it runs under a UTF-8 locale here.

find_program(ZV_PANDOC pandoc)
find_program(ZV_GZIP gzip)
if(NOT ZV_PANDOC OR NOT ZV_GZIP)
  message(STATUS "pandoc or gzip not found: the man pages are not made (scripts/setup.sh installs them)")
  return()
endif()

set(ZV_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ZV_MAN_FILTER ${CMAKE_CURRENT_LIST_DIR}/man-page.lua)
set(zv_man_pages "")

# zv_man_page(PROGRAM SOURCE SUMMARY): PROGRAM.1 from SOURCE, whose first
# heading becomes the page's title, with SUMMARY as its NAME line.
function(zv_man_page program source summary)
  set(name_section ${ZV_MAN_DIR}/${program}.name)
  # Every table follows a paragraph's start, which leaves groff in no-space
  # mode; tbl measures a table's text blocks before printing its rows, and the
  # page break it asks for when a block does not fit below the table's start
  # is then ignored, so a paginated rendering (lintian's) warns that the block
  # "will not fit on one page" wherever a table starts on a page's last lines.
  # Restoring spacing at each table's start lets that break happen; a
  # terminal's continuous rendering is unchanged.
  file(CONFIGURE OUTPUT ${name_section}
       CONTENT ".am TS\n.rs\n..\n.SH NAME\n${program} \\- ${summary}\n.SH DESCRIPTION\n")
  set(page ${ZV_MAN_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
            ${ZV_PANDOC} --from=markdown-smart --to=man --standalone --shift-heading-level-by=-1
            --lua-filter=${ZV_MAN_FILTER} --include-before-body=${name_section}
            --metadata=section:1 --metadata=header:Zorventala
            "--metadata=footer:zorventala ${PROJECT_VERSION}" --output=${page} ${source}
    COMMAND ${ZV_GZIP} -9nf --keep ${page}
    DEPENDS ${source} ${ZV_MAN_FILTER} ${name_section}
    COMMENT "Man page ${program}(1)"
    VERBATIM)
  set(zv_man_pages ${zv_man_pages} ${page} PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

zv_man_page(zorventala-cli ${PROJECT_SOURCE_DIR}/docs/cli.md
            "query and build the distance database of the Zorventala puzzle")
if(ZV_WITH_WINDOW)
  zv_man_page(zorventala ${PROJECT_SOURCE_DIR}/docs/window.md "the window of the Zorventala puzzle")
endif()
add_custom_target(man_pages ALL DEPENDS ${zv_man_pages})
if(BUILD_TESTING)
  add_test(NAME man_pages_render_cleanly COMMAND sh ${PROJECT_SOURCE_DIR}/tests/man_pages_render_cleanly.sh
                                                 ${zv_man_pages})
  set_tests_properties(man_pages_render_cleanly PROPERTIES SKIP_RETURN_CODE 77 LABELS quick)
endif()
