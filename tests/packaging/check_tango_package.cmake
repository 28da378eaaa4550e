# Part of check_debian.cmake (its variables): the Tango server's package with the runtime package
# alone, unpacked into a root of their own, runs the server: its --help, the form's --help, and a
# start without a database on the simulated board that a PyTango client reads from; the example
# systemd unit as systemd reads it.
set(tango_root ${WORK}/tango_root)
foreach(deb IN ITEMS ${${runtime}_deb} ${tx390-tango_deb})
    execute_process(COMMAND dpkg-deb -x ${deb} ${tango_root} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -x ${deb} failed")
    endif()
endforeach()
set(ENV{LD_LIBRARY_PATH} ${tango_root}/usr/${LIBDIR})
set(server ${tango_root}/usr/bin/tx390-tango)

# A program's --help answers with exit 0 and a text that begins as expected.
function(expect_help program expected)
    execute_process(COMMAND ${ARGN} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^${expected}")
        message(FATAL_ERROR "the packaged ${program} --help failed (${rc}):\n${out}\n${err}")
    endif()
endfunction()
expect_help(tx390-tango "tx390-tango ${VERSION}:" ${server})

if(NOT PYTHON)
    message(STATUS "tx390-tango: the form and a client's read not checked (no /usr/bin/python3)")
    return()
endif()
expect_help(tx390-tango-form "usage: tx390-tango-form" ${PYTHON} ${tango_root}/usr/bin/tx390-tango-form)

execute_process(COMMAND ${PYTHON} -W ignore -c "import tango, pytest" RESULT_VARIABLE no_pytango
                OUTPUT_QUIET ERROR_QUIET)
if(no_pytango)
    message(STATUS "tx390-tango: a client's read not checked (no python3-tango, python3-pytest)")
else()
    # Started as the tests start it (programs/tango/tests/launch.py), stopped with SIGTERM.
    string(CONCAT client
        "import sys, tempfile\n"
        "sys.path.insert(0, sys.argv[2])\n"
        "from launch import server\n"
        "with tempfile.TemporaryDirectory() as scratch:\n"
        "    with server(sys.argv[1], scratch, '--sim', 'mode=fast') as s:\n"
        "        version = s.board().read_attribute('Version').value\n"
        "        position = s.axis(1).read_attribute('Position').value\n"
        "print(version, position, s.process.returncode)\n")
    execute_process(COMMAND ${PYTHON} -c "${client}" ${server} ${SOURCE}/programs/tango/tests
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The driver's version, a fresh simulated axis at 0, and exit 0 after SIGTERM.
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "${VERSION} 0.0 0")
        message(FATAL_ERROR "the packaged tx390-tango did not serve a client as it should "
                            "(${rc}): '${out}', expected '${VERSION} 0.0 0'\n${err}")
    endif()
endif()

if(SYSTEMD_ANALYZE)
    # The unit as systemd reads it, with the unpacked server in place of /usr/bin's: any line it
    # does not take is a warning, which fails here.
    set(unit ${WORK}/tx390-tango.service)
    file(READ ${tango_root}/usr/share/doc/tx390-tango/examples/tx390-tango.service text)
    string(REPLACE "/usr/bin/tx390-tango" "${server}" text "${text}")
    file(WRITE ${unit} "${text}")
    execute_process(COMMAND ${SYSTEMD_ANALYZE} verify --man=no ${unit}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        message(FATAL_ERROR "systemd-analyze verify of the example unit (${rc}):\n${out}${err}")
    endif()
endif()
