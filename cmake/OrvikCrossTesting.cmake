# What the tests of a cross-build need. No GoogleTest is packaged for the target, so
# Debian's source package (googletest, in /usr/src/googletest) is built here, static;
# cross/FindGTest.cmake then hands its targets to find_package(GTest).
set(ORVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
if(NOT EXISTS ${ORVIK_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${ORVIK_GTEST_SOURCE}: install the googletest package")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
add_subdirectory(${ORVIK_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Our warning flags are not GoogleTest's to meet.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
# As in the system install, the mock headers sit beside the test headers.
target_include_directories(gtest SYSTEM INTERFACE ${ORVIK_GTEST_SOURCE}/googlemock/include)
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/cross)
# Listing a program's cases needs the emulator: it runs as the tests start rather than
# after each build, and Wine's first start in a fresh prefix takes tens of seconds.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# libpng, the tests' reference decoder, has no MinGW-w64 package to install.
find_package(PNG)
if(NOT PNG_FOUND)
    message(FATAL_ERROR "No libpng built for the target: the tests need one. Build it "
        "(mingw_libpng in scripts/lib.sh) and name its prefix with -DORVIK_MINGW_DEPS=<prefix>, "
        "or configure with -DORVIK_BUILD_TESTS=OFF")
endif()
