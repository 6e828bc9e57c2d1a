# `cmake --install` puts the library, what it links statically and its public headers
# under the prefix, with a CMake package (find_package(Orvik)) and orvik.pc.
include(CMakePackageConfigHelpers)

set(ORVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvik)
set(orvik_installed orvik orvik_png)
if(TARGET winapi)
    list(APPEND orvik_installed winapi)
    # The testing headers stay behind with winapi_testing.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/winapi/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvik/winapi
        PATTERN "*_testing.h" EXCLUDE)
endif()
install(TARGETS ${orvik_installed} EXPORT OrvikTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT OrvikTargets NAMESPACE Orvik:: DESTINATION ${ORVIK_CMAKE_DIR})

# The configuration file finds again what the static libraries link.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARGET winapi)
    set(ORVIK_X11 ON)
else()
    set(ORVIK_X11 OFF)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrvikConfig.cmake.in
    ${PROJECT_BINARY_DIR}/OrvikConfig.cmake
    INSTALL_DESTINATION ${ORVIK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrvikConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrvikConfig.cmake ${PROJECT_BINARY_DIR}/OrvikConfigVersion.cmake
    DESTINATION ${ORVIK_CMAKE_DIR})

# pkg-config, where our Win32 subset is what the library links.
if(TARGET winapi)
    set(ORVIK_PC_REQUIRES "")
    if(ORVIK_X11)
        set(ORVIK_PC_REQUIRES "x11 xext xft fontconfig")
    endif()
    # Relative to the .pc file, so an install moved with --prefix still finds itself.
    file(RELATIVE_PATH ORVIK_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" ORVIK_PC_PREFIX "${ORVIK_PC_PREFIX}")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/orvik.pc.in ${PROJECT_BINARY_DIR}/orvik.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/orvik.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
