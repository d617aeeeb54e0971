# One way to declare targets, so every folder's CMakeLists stays a few lines
# and every target gets the same flags.

find_program(TALLYRA_CCACHE ccache)
if(TALLYRA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TALLYRA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${TALLYRA_CCACHE})
endif()

find_program(TALLYRA_MOLD mold)
if(TALLYRA_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
endif()

# The project's own code builds without a warning, in the Debug and Release
# flavours: a new one stops the build (and CI). A compiler newer than the
# project's may warn where this one does not: -DTALLYRA_WERROR=OFF builds
# with it meanwhile. The fuzz build (clang, scripts/fuzz) keeps warnings as
# warnings unless asked: the fuzz sources are built with the tests too.
if(TALLYRA_FUZZ)
  set(tallyra_werror_default OFF)
else()
  set(tallyra_werror_default ON)
endif()
option(TALLYRA_WERROR "Treat warnings in the project's own code as errors" ${tallyra_werror_default})

function(tallyra_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(TALLYRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O2 reports -Wrestrict inside the standard library's
  # char_traits.h where it inlines std::string copies: a known false positive
  # of that compiler that would bury the optimized builds' real warnings (the
  # Debug build, at -Og, has none and keeps the warning).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
endfunction()

# tallyra_library(name SOURCES ... DEPENDS ... [QT])
# Builds the static library tallyra_<name>; sources include headers as "folder/file.h".
function(tallyra_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(tallyra_${name} STATIC ${A_SOURCES})
  target_include_directories(tallyra_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tallyra_${name} PUBLIC ${A_DEPENDS})
  if(A_QT)
    set_target_properties(tallyra_${name} PROPERTIES AUTOMOC ON)
  endif()
  tallyra_flags(tallyra_${name})
endfunction()

# tallyra_test(name SOURCES ... DEPENDS ... [QT] [ONE_RUN])
# One GoogleTest executable per area; cases are discovered when ctest runs.
# ONE_RUN: the program runs once for all its cases (a server it starts for
# them all), as one ctest test.
function(tallyra_test name)
  cmake_parse_arguments(A "QT;ONE_RUN" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(test_${name} ${A_SOURCES})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    TALLYRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TALLYRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_QT)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  endif()
  tallyra_flags(test_${name})
  if(A_ONE_RUN)
    add_test(NAME test_${name} COMMAND test_${name})
    set_tests_properties(test_${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TALLYRA_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TALLYRA_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
  endif()
endfunction()

# tallyra_bench(name SOURCES ... DEPENDS ... [NO_FOLDER] [CHECK_ARGS ...]):
# built always, run by hand at full size. With the tests it is a ctest run
# too, at a tiny size (TALLYRA_BENCH_ESCALA), that fails when the benchmark
# no longer does the work it times (never on a time). Its first argument
# there is a folder of its own in the build tree (none with NO_FOLDER), then
# CHECK_ARGS.
function(tallyra_bench name)
  cmake_parse_arguments(A "NO_FOLDER" "" "SOURCES;DEPENDS;CHECK_ARGS" ${ARGN})
  find_package(benchmark QUIET)
  add_executable(bench_${name} ${A_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(bench_${name} PRIVATE ${A_DEPENDS})
  if(benchmark_FOUND)
    target_link_libraries(bench_${name} PRIVATE benchmark::benchmark)
  endif()
  tallyra_flags(bench_${name})
  if(TALLYRA_BUILD_TESTS)
    set(args ${A_CHECK_ARGS})
    if(NOT A_NO_FOLDER)
      list(PREPEND args ${CMAKE_CURRENT_BINARY_DIR}/run/${name})
    endif()
    add_test(NAME bench_${name} COMMAND bench_${name} ${args})
    set_tests_properties(bench_${name} PROPERTIES LABELS bench
      ENVIRONMENT "TALLYRA_BENCH_ESCALA=0.001;QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
