# find_package(GTest) in a cross-build: the targets OrvikCrossTesting.cmake built from source.
if(TARGET GTest::gtest AND TARGET GTest::gtest_main)
    set(GTest_FOUND TRUE)
    set(GTEST_FOUND TRUE)
else()
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE "GoogleTest was not built from source (cmake/OrvikCrossTesting.cmake)")
endif()
