# What comes with the server in its package and is checked beside it: the Taurus form
# (tx390-tango-form), the example systemd unit, and their tests: the form's screenshot under Xvfb
# on the simulated board, the users' page against the server, and a Position read's cost on the
# bus. Included from this folder's CMakeLists.txt, where tx390-tango is a target.
include(GNUInstallDirs)
set(tango_dir ${CMAKE_CURRENT_LIST_DIR})
install(PROGRAMS ${tango_dir}/tx390_taurus_form.py DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME tx390-tango-form COMPONENT tango)
install(FILES ${tango_dir}/tx390-tango.service
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tx390-tango/examples COMPONENT tango)

if(NOT TX390_BUILD_TESTS OR NOT TARGET tx390sim)
    return()
endif()
# Debian's Python, where python3-tango and python3-taurus install their modules.
set(tango_python /usr/bin/python3)
if(NOT EXISTS ${tango_python})
    message(STATUS "tango.form_screenshot, tango.users_page, tango.bus_cost: not added (no /usr/bin/python3)")
    return()
endif()
execute_process(COMMAND ${tango_python} -W ignore -c "import tango" RESULT_VARIABLE no_pytango
                OUTPUT_QUIET ERROR_QUIET)
if(no_pytango)
    message(STATUS "tango.form_screenshot, tango.users_page, tango.bus_cost: not added (no python3-tango)")
    return()
endif()
set(server $<TARGET_FILE:tx390-tango>)

# Every attribute, command and option of the server in the users' page, and the unit file shown
# there as it is in the tree.
add_test(NAME tango.users_page
         COMMAND ${tango_python} -B ${tango_dir}/tests/users_page.py ${server}
                 ${PROJECT_SOURCE_DIR}/docs/tango.md ${tango_dir}/tx390-tango.service)
# One Position read: one get_pos on the bus, the same accesses as the export's own call.
add_test(NAME tango.bus_cost
         COMMAND ${tango_python} -B ${tango_dir}/tests/bus_cost.py ${server}
                 $<TARGET_FILE_DIR:axdrv_c> ${CMAKE_CURRENT_BINARY_DIR}/bus_cost)
set_tests_properties(tango.users_page tango.bus_cost PROPERTIES LABELS "tango" TIMEOUT 120)

find_program(TX390_XVFB Xvfb)
execute_process(COMMAND ${tango_python} -W ignore -c "import taurus, PyQt5, numpy"
                RESULT_VARIABLE no_taurus OUTPUT_QUIET ERROR_QUIET)
if(NOT TX390_XVFB OR no_taurus)
    message(STATUS "tango.form_screenshot: not added (needs Xvfb and python3-taurus)")
    return()
endif()
# The README's screenshot, taken again and held to the committed rows (docs/images/tango_form.txt);
# the target writes both into docs/images.
set(images ${PROJECT_SOURCE_DIR}/docs/images)
add_test(NAME tango.form_screenshot
         COMMAND ${tango_python} -B ${tango_dir}/tests/form_screenshot.py ${server}
                 ${CMAKE_CURRENT_BINARY_DIR}/form --expect ${images}/tango_form.txt)
set_tests_properties(tango.form_screenshot PROPERTIES LABELS "tango" TIMEOUT 180)
add_custom_target(tango_form_screenshot
                  COMMAND ${tango_python} -B ${tango_dir}/tests/form_screenshot.py ${server} ${images}
                  DEPENDS tx390-tango tx390sim
                  COMMENT "The Taurus form's screenshot into docs/images"
                  VERBATIM)
# The verdict on a picture itself: what is no form is refused.
add_test(NAME tango.picture_check
         COMMAND ${tango_python} -m pytest -q -p no:cacheprovider -W error
                 ${tango_dir}/tests/picture_check.py
         WORKING_DIRECTORY ${tango_dir}/tests)
set_tests_properties(tango.picture_check PROPERTIES LABELS "tango" TIMEOUT 120
                     ENVIRONMENT "TX390_TANGO_SERVER=${server};PYTHONDONTWRITEBYTECODE=1")
