# cmake -DBUILD_DIR=<build> -DCPACK=<cpack> -DWORK=<scratch dir> -DSOURCE=<source dir>
#       -DVERSION=<x.y.z> -DLIBDIR=<lib dir under the prefix> [-DPYTHON=<python3>]
#       [-DMAN_PAGES=<help2man, when the build made man pages>]
#       [-DTANGO=ON, when the build has the Tango server] [-DSYSTEMD_ANALYZE=<systemd-analyze>]
#       -P check_debian.cmake
# Builds the Debian packages of the build, holds each one's fields and contents to what the
# packages are documented to hold (`docs/installing.md`, "Debian packages"), unpacks them into a scratch root and
# builds the example application against that root with pkg-config, then runs it on the
# simulated board with nothing but the runtime package's files, and imports the Python package.
# With the Tango server: its package beside the runtime package alone runs it without a
# database, and a PyTango client reads from it.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
set(debs ${WORK}/debs)

execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${debs}
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${out}")
endif()

string(REGEX MATCH "^[0-9]+" major "${VERSION}")
set(runtime libtx390-${major})
set(deb_version ${VERSION}-1)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(failures)
macro(fail text)
    list(APPEND failures "${text}")
endmacro()

# The packages: name, architecture, and the paths each must hold (under /usr).
set(libraries axdrv_c axdrv_b axdrv_a tx390sim)
set(packages ${runtime} libtx390-dev tx390-tools python3-tx390)
set(${runtime}_arch ${arch})
set(${runtime}_holds)
foreach(lib IN LISTS libraries)
    list(APPEND ${runtime}_holds ${LIBDIR}/lib${lib}.so.${major} ${LIBDIR}/lib${lib}.so.${VERSION})
endforeach()
set(libtx390-dev_arch ${arch})
set(libtx390-dev_holds include/tx390/axdrv.h include/tx390/axdrv_ext.h
    include/tx390/axdrv_errors.h include/tx390/axdrv_version.h include/tx390sim.h
    ${LIBDIR}/pkgconfig/axdrv_c.pc ${LIBDIR}/pkgconfig/axdrv_b.pc ${LIBDIR}/pkgconfig/axdrv_a.pc
    ${LIBDIR}/cmake/tx390/tx390Config.cmake ${LIBDIR}/cmake/tx390/tx390ConfigVersion.cmake
    ${LIBDIR}/cmake/tx390/tx390Targets.cmake)
foreach(lib IN LISTS libraries)
    list(APPEND libtx390-dev_holds ${LIBDIR}/lib${lib}.so)
endforeach()
set(tx390-tools_arch ${arch})
set(tx390-tools_holds bin/tx390 bin/axdemo bin/tx390-tracedecode)
if(MAN_PAGES)
    list(APPEND tx390-tools_holds share/man/man1/tx390.1 share/man/man1/axdemo.1
         share/man/man1/tx390-tracedecode.1)
endif()
set(python3-tx390_arch all)
set(python3-tx390_holds lib/python3/dist-packages/tx390/__init__.py
    lib/python3/dist-packages/tx390/_abi.py)
if(TANGO)
    list(APPEND packages tx390-tango)
    set(tx390-tango_arch ${arch})
    set(tx390-tango_holds bin/tx390-tango bin/tx390-tango-form
        share/doc/tx390-tango/examples/tx390-tango.service)
    if(MAN_PAGES)
        list(APPEND tx390-tango_holds share/man/man1/tx390-tango.1)
    endif()
endif()

set(owner_of_path)  # path=package, to find a path in two packages
foreach(package IN LISTS packages)
    file(GLOB deb ${debs}/${package}_*.deb)
    list(LENGTH deb n)
    if(NOT n EQUAL 1)
        fail("${package}: ${n} .deb files (${deb}), not one")
        continue()
    endif()
    set(${package}_deb ${deb})

    foreach(field Package Version Architecture Maintainer Description Depends)
        execute_process(COMMAND dpkg-deb -f ${deb} ${field} OUTPUT_VARIABLE value
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(${package}_${field} "${value}")
    endforeach()
    if(NOT ${package}_Package STREQUAL package)
        fail("${deb}: Package is '${${package}_Package}'")
    endif()
    if(NOT ${package}_Version STREQUAL deb_version)
        fail("${package}: Version is '${${package}_Version}', not ${deb_version}")
    endif()
    if(NOT ${package}_Architecture STREQUAL ${package}_arch)
        fail("${package}: Architecture is '${${package}_Architecture}', not ${${package}_arch}")
    endif()
    if(NOT ${package}_Maintainer MATCHES ".+<.+@.+>")
        fail("${package}: Maintainer is '${${package}_Maintainer}', not a name and an address")
    endif()
    if(NOT ${package}_Description MATCHES "^[^\n]+\n .+")
        fail("${package}: the Description lacks a summary or a long text")
    endif()
    if(NOT package STREQUAL runtime AND
       NOT ${package}_Depends MATCHES "(^|, )${runtime} \\(= ${deb_version}\\)(,|$)")
        fail("${package}: Depends '${${package}_Depends}' lacks ${runtime} (= ${deb_version})")
    endif()

    # dpkg-deb -c: "<mode> <owner> <size> <date> <time> ./usr/<path>[ -> <target>]"
    execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        fail("dpkg-deb -c ${deb} failed")
        continue()
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(files)
    foreach(line IN LISTS lines)
        if(line MATCHES "^d" OR line STREQUAL "")
            continue()
        endif()
        if(NOT line MATCHES " \\./usr/([^ ]+)( -> ([^ ]+))?$")
            fail("${package}: '${line}' lies outside /usr")
            continue()
        endif()
        set(path ${CMAKE_MATCH_1})
        set(target_of_${path} "${CMAKE_MATCH_3}")
        list(APPEND files ${path})
        if(DEFINED owner_${path})
            fail("${path} is in ${owner_${path}} and in ${package}")
        endif()
        set(owner_${path} ${package})
    endforeach()
    foreach(path IN LISTS ${package}_holds)
        if(NOT path IN_LIST files)
            fail("${package} lacks /usr/${path}")
        endif()
    endforeach()
    set(${package}_files ${files})
endforeach()

# The server's package: Debian's Tango library as dpkg-shlibdeps finds it, Taurus for the form
# only recommended.
if(TANGO AND DEFINED tx390-tango_deb)
    if(NOT tx390-tango_Depends MATCHES "(^|, )libtango[0-9]+ ")
        fail("tx390-tango: Depends '${tx390-tango_Depends}' lacks Debian's Tango library")
    endif()
    execute_process(COMMAND dpkg-deb -f ${tx390-tango_deb} Recommends OUTPUT_VARIABLE recommends
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT recommends MATCHES "(^|, )python3-taurus(,|$)")
        fail("tx390-tango: Recommends '${recommends}' lacks python3-taurus")
    endif()
endif()

# The runtime package: the versioned files only, the SONAME links pointing at the full version;
# the development package's unversioned links point at the SONAME.
foreach(path IN LISTS ${runtime}_files)
    if(NOT path IN_LIST ${runtime}_holds)
        fail("${runtime} holds /usr/${path}, which is not a library's versioned file")
    endif()
endforeach()
foreach(lib IN LISTS libraries)
    set(link ${LIBDIR}/lib${lib}.so.${major})
    if(DEFINED target_of_${link} AND NOT target_of_${link} STREQUAL "lib${lib}.so.${VERSION}")
        fail("/usr/${link} points at '${target_of_${link}}', not lib${lib}.so.${VERSION}")
    endif()
    set(link ${LIBDIR}/lib${lib}.so)
    if(DEFINED target_of_${link} AND NOT target_of_${link} STREQUAL "lib${lib}.so.${major}")
        fail("/usr/${link} points at '${target_of_${link}}', not lib${lib}.so.${major}")
    endif()
endforeach()
foreach(path IN LISTS python3-tx390_files)
    if(path MATCHES "__pycache__|\\.pyc$")
        fail("python3-tx390 holds compiled bytecode: /usr/${path}")
    endif()
endforeach()

# Every install rule names its component: nothing lands outside the packages.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component Unspecified
                        --prefix ${WORK}/unspecified OUTPUT_QUIET)
file(GLOB_RECURSE unspecified ${WORK}/unspecified/*)
if(unspecified)
    fail("installed without a component: ${unspecified}")
endif()

if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "the Debian packages are not as documented:\n  ${failures}")
endif()

# All four unpacked into one root, the runtime package alone into another.
set(root ${WORK}/root)
set(runtime_root ${WORK}/runtime_root)
foreach(package IN LISTS packages)
    execute_process(COMMAND dpkg-deb -x ${${package}_deb} ${root} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -x ${${package}_deb} failed")
    endif()
endforeach()
execute_process(COMMAND dpkg-deb -x ${${runtime}_deb} ${runtime_root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x ${${runtime}_deb} failed")
endif()

# pkg-config sees only the unpacked root; the file finds its prefix from where it lies.
set(ENV{PKG_CONFIG_PATH} ${root}/usr/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} ${root}/usr/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs axdrv_c OUTPUT_VARIABLE flags
                RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find axdrv_c in the unpacked packages")
endif()
string(FIND "${flags}" "-I${root}/" at)
if(at LESS 0)
    message(FATAL_ERROR "pkg-config's flags do not point into the unpacked root: ${flags}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND cc ${SOURCE}/examples/stage_tour.c ${flags} -o ${WORK}/stage_tour
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the example does not build against the unpacked packages:\n${err}")
endif()

# The runtime package alone runs it: the driver loads the simulated board by its versioned name.
set(ENV{LD_LIBRARY_PATH} ${runtime_root}/usr/${LIBDIR})
set(ENV{TX390_BUS} sim)
set(ENV{TX390_SIM} mode=fast)
execute_process(COMMAND ${WORK}/stage_tour RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^board found")
    message(FATAL_ERROR "the example on the runtime package's libraries failed (${rc}):\n"
                        "${out}\n${err}")
endif()

if(PYTHON)
    set(ENV{PYTHONPATH} ${root}/usr/lib/python3/dist-packages)
    set(ENV{PYTHONDONTWRITEBYTECODE} 1)
    execute_process(COMMAND ${PYTHON} -c "import os, tx390; print(os.path.realpath(tx390.__file__))"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH ${root} real_root)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^${real_root}/usr/lib/python3/dist-packages/tx390/")
        message(FATAL_ERROR "the unpacked Python package does not import (${rc}): ${out}\n${err}")
    endif()
endif()
if(TANGO)
    include(${CMAKE_CURRENT_LIST_DIR}/check_tango_package.cmake)
endif()
message(STATUS "the Debian packages hold what they should, and the example builds and runs on them")
