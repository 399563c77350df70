# One static, position-independent library per top-level folder, built from
# every source file beneath it (but package/), so that tests link the internals directly.
function(cv_folder_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # package/ holds the entry points of a shared library, not library code.
  list(FILTER sources EXCLUDE REGEX "/package/")
  if(NOT sources)
    # A folder whose first sources have not landed yet.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()

# One test executable per folder of tests/, discovered by CTest.
function(cv_folder_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CV_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# A shared library made of a folder library: <folder>/package/<name>.cpp holds
# its entry object (cv_*_package), which starts and stops the folder's units.
# The entry object is linked after the libraries it starts, so that its
# start-up runs after their static constructors.
#   cv_package(<name> <folder library> [ARCHIVES <static libraries taken in whole>]
#              [LINKS <libraries it is linked against>])
function(cv_package name library)
  cmake_parse_arguments(arg "" "" "ARCHIVES;LINKS" ${ARGN})
  add_library(${library}_package STATIC package/${name}.cpp)
  target_link_libraries(${library}_package PUBLIC ${library})

  set(archives ${library} ${arg_ARCHIVES} ${library}_package)
  set(files "")
  foreach(archive IN LISTS archives)
    list(APPEND files "$<TARGET_FILE:${archive}>")
  endforeach()
  add_library(${name} SHARED "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  add_dependencies(${name} ${archives})
  target_link_libraries(${name} PRIVATE
    -Wl,--whole-archive ${files} -Wl,--no-whole-archive)
  # clang links no sanitizer runtime into a shared object: its symbols come
  # from the program, so a sanitized clang package leaves them undefined.
  if(NOT (CV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_libraries(${name} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  # Loading costs: libraries it does not call on are not loaded with it, and
  # its calls to its own functions are bound when it is linked, not looked up
  # by name at each load (data, type information included, is still shared
  # through the loader, so that state lives in one library).
  target_link_options(${name} PRIVATE "LINKER:-O1,--as-needed,-Bsymbolic-functions")
endfunction()
