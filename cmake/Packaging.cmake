# Installation: the three libraries, the simulated board, the headers, the demo and the trace
# decoder, with a pkg-config file per library and a CMake package (find_package(tx390)) that
# offers tx390::axdrv_c, tx390::axdrv_b and tx390::axdrv_a.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The pkg-config files find their prefix from where they lie, so an installed tree may move.
file(RELATIVE_PATH TX390_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
foreach(gen IN ITEMS c b a)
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
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

install(TARGETS axdrv_c axdrv_b axdrv_a EXPORT tx390Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tx390 ${TX390_GENERATED_INCLUDE_DIR}/tx390
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS axdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set_target_properties(axdemo PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
if(TARGET tx390sim)
    # Beside the libraries, where their simulated-board backend looks for it.
    install(TARGETS tx390sim LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/sim/include/tx390sim.h
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()
if(TARGET tx390-tracedecode)
    install(TARGETS tx390-tracedecode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT tx390Targets NAMESPACE tx390:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tx390)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tx390ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
file(WRITE ${CMAKE_BINARY_DIR}/tx390Config.cmake
     "include(\${CMAKE_CURRENT_LIST_DIR}/tx390Targets.cmake)\n")
install(FILES ${CMAKE_BINARY_DIR}/tx390Config.cmake ${CMAKE_BINARY_DIR}/tx390ConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tx390)
