# Installation: the three libraries, the simulated board, the headers, the demo and the trace
# decoder, with a pkg-config file per library and a CMake package (find_package(tx390)) that
# offers tx390::axdrv_c, tx390::axdrv_b and tx390::axdrv_a; and the Python package.
#
# Every rule names its component, and each component is one Debian package (cpack -G DEB):
#   runtime  libtx390-<major>  the libraries and the simulated board, their versioned files only
#   dev      libtx390-dev      headers, pkg-config files, the CMake package, the unversioned
#                              symlinks that -laxdrv_c links through
#   tools    tx390-tools       the programs and their man pages
#   python   python3-tx390     the Python package
#   tango    tx390-tango       the Tango device server, its Taurus form, man page and an example
#                              systemd unit (only where the server is built)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The pkg-config files find their prefix from where they lie, so an installed tree may move.
file(RELATIVE_PATH TX390_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
foreach(gen IN LISTS TX390_GENERATIONS)
    set(lib axdrv_${gen})
    # Consumers get the header's declarations of the generation they link.
    target_include_directories(${lib} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                $<BUILD_INTERFACE:${TX390_GENERATED_INCLUDE_DIR}>
                                                $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_compile_definitions(${lib} INTERFACE AXDRV_GENERATION=${TX390_GENERATION_${gen}})
    set(TX390_PC_LIBRARY ${lib})
    set(TX390_PC_GENERATION ${TX390_GENERATION_${gen}})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/axdrv.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc
                   @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# libaxdrv_c.so.1.0.0 and its SONAME link libaxdrv_c.so.1 run programs; the bare libaxdrv_c.so
# is for linking only.
list(TRANSFORM TX390_GENERATIONS PREPEND axdrv_ OUTPUT_VARIABLE tx390_libraries)
install(TARGETS ${tx390_libraries} EXPORT tx390Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tx390 ${TX390_GENERATED_INCLUDE_DIR}/tx390
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS axdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# The installed library directory, and the build tree's lib beside bin (the demo is linked with
# this run path already: see programs/axdemo).
set_property(TARGET axdemo PROPERTY INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
if(NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib")
    set_property(TARGET axdemo APPEND PROPERTY INSTALL_RPATH "$ORIGIN/../lib")
endif()
if(TARGET tx390sim)
    # Beside the libraries, where their simulated-board backend looks for it.
    install(TARGETS tx390sim
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
    install(FILES ${PROJECT_SOURCE_DIR}/sim/include/tx390sim.h
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
endif()
if(TARGET tx390-tracedecode)
    install(TARGETS tx390-tracedecode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()

install(EXPORT tx390Targets NAMESPACE tx390:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tx390
        COMPONENT dev)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tx390ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
# The C++ API (tx390::tx390pp) links the threads library.
file(WRITE ${CMAKE_BINARY_DIR}/tx390Config.cmake
     "include(CMakeFindDependencyMacro)\nfind_dependency(Threads)\n"
     "include(\${CMAKE_CURRENT_LIST_DIR}/tx390Targets.cmake)\n")
install(FILES ${CMAKE_BINARY_DIR}/tx390Config.cmake ${CMAKE_BINARY_DIR}/tx390ConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tx390 COMPONENT dev)

# The Python package, where Debian's python3 looks for packages that the system installs. It finds
# the libraries through the loader's search.
set(TX390_INSTALL_PYTHONDIR lib/python3/dist-packages
    CACHE STRING "Where the Python package tx390 is installed, relative to the prefix")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/tx390
        DESTINATION ${TX390_INSTALL_PYTHONDIR} COMPONENT python
        PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE)

# Debian packages, one per component, with cpack -G DEB (or the `package` target).
if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
    set(TX390_DEB_MAINTAINER "tx390 developers <tx390@example.org>"
        CACHE STRING "The Maintainer field of the Debian packages")
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME tx390)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL runtime dev tools python)
    if(TARGET tx390-tango)
        list(APPEND CPACK_COMPONENTS_ALL tango)
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TX390_DEB_MAINTAINER})
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The C library's version from what the objects use; the programs' need of our own
    # libraries (found in the build tree) is the exact dependency below.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

    set(runtime_package libtx390-${PROJECT_VERSION_MAJOR})
    set(same_version "${runtime_package} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
    # A shlibs file for the runtime package (the only one with libraries), so that packages
    # built against these libraries depend on it.
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    # Descriptions: a summary line, then the long text in lines of at most 80 characters.
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
    # dpkg runs ldconfig once after all packages are in, as Debian's libraries ask of it.
    file(WRITE ${CMAKE_BINARY_DIR}/debian/runtime/triggers "activate-noawait ldconfig\n")
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/runtime/triggers)
    string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
        "TX-390 motion-control board driver libraries\n"
        "The three generations of the TX-390 driver: libaxdrv_c, libaxdrv_b and\n"
        "libaxdrv_a. With them the simulated board, libtx390sim, which runs every\n"
        "program without the hardware (TX390_BUS=sim).")

    set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtx390-dev)
    set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
    set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ${same_version})
    string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION
        "TX-390 motion-control board driver: development files\n"
        "Headers of the driver and of the simulated board, a pkg-config file per\n"
        "generation (pkg-config --cflags --libs axdrv_c) and the CMake package\n"
        "(find_package(tx390), target tx390::axdrv_c).")

    set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tx390-tools)
    set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION electronics)
    set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS ${same_version})
    string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION
        "TX-390 motion-control board driver: programs\n"
        "The programs of the TX-390 driver, among them the console demo axdemo and\n"
        "the bus trace decoder tx390-tracedecode.")

    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tx390)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, ${same_version}")
    string(CONCAT CPACK_COMPONENT_PYTHON_DESCRIPTION
        "TX-390 motion-control board driver: Python package\n"
        "The tx390 package (import tx390), a ctypes binding of the TX-390 driver\n"
        "libraries for Python 3.")

    # Debian's Tango libraries come through shlibdeps; the form's Taurus (with PyQt5 some 365
    # packages) only where a user wants the form.
    set(CPACK_DEBIAN_TANGO_PACKAGE_NAME tx390-tango)
    set(CPACK_DEBIAN_TANGO_PACKAGE_SECTION electronics)
    set(CPACK_DEBIAN_TANGO_PACKAGE_DEPENDS ${same_version})
    set(CPACK_DEBIAN_TANGO_PACKAGE_RECOMMENDS "python3-taurus")
    string(CONCAT CPACK_COMPONENT_TANGO_DESCRIPTION
        "TX-390 motion-control board driver: Tango Controls device server\n"
        "tx390-tango puts the board on a Tango control system: one device per axis\n"
        "and one for the board, reached by any Tango client (PyTango, Taurus, scans)\n"
        "from other machines. With it tx390-tango-form, a Taurus form on the axes,\n"
        "and an example systemd unit.")
    include(CPack)
endif()
