# One library per subsystem folder: every .cpp below the folder except its tests/
# and tools/, and the subfolders named by EXCLUDE (which build libraries of their own).
function(zuvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/tools/")
  foreach(sub ${ARG_EXCLUDE})
    foreach(src ${sources})
      string(FIND "${src}" "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM sources "${src}")
      endif()
    endforeach()
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZUVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# The unit tests of a folder: every .cpp in its tests/ directory, one executable.
function(zuvo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources OR NOT ZUVO_TESTS)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ZUVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zuvo_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZUVO_DIST_DIR="${ZUVO_DIST_DIR}"
    ZUVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZUVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# A file the build leaves in the program folder and ships, made by the
# target TARGET: it is listed in the list of shipped files, built by the
# target "shipped" (what ./zuvo builds) and installed into the install prefix
# itself. PROGRAM: an executable, installed stripped of its debug
# information and symbols (the build's own copy keeps them).
function(zuvo_ship fname)
  cmake_parse_arguments(ARG "PROGRAM" "TARGET" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZUVO_SHIPPED_FILES ${fname})
  set_property(GLOBAL APPEND PROPERTY ZUVO_SHIPPED_TARGETS ${ARG_TARGET})
  if(ARG_PROGRAM)
    install(PROGRAMS ${ZUVO_DIST_DIR}/${fname} DESTINATION .)
    if(NOT CMAKE_STRIP)
      message(FATAL_ERROR "no strip program: the installed programs are shipped stripped")
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${fname}\"
                                  COMMAND_ERROR_IS_FATAL ANY)")
  else()
    install(FILES ${ZUVO_DIST_DIR}/${fname} DESTINATION .)
  endif()
endfunction()

# Writes the list of shipped files, one name a line, to ZUVO_SHIPPED_LIST,
# and makes the target "shipped" that builds them all.
function(zuvo_write_shipped_list)
  get_property(targets GLOBAL PROPERTY ZUVO_SHIPPED_TARGETS)
  add_custom_target(shipped)
  add_dependencies(shipped ${targets})
  get_property(files GLOBAL PROPERTY ZUVO_SHIPPED_FILES)
  list(SORT files)
  list(JOIN files "\n" text)
  file(CONFIGURE OUTPUT ${ZUVO_SHIPPED_LIST} CONTENT "${text}\n" @ONLY)
endfunction()

# Copy a data file into the program folder; it is shipped.
function(zuvo_dist_file src)
  get_filename_component(fname ${src} NAME)
  add_custom_command(OUTPUT ${ZUVO_DIST_DIR}/${fname}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${ZUVO_DIST_DIR}/${fname}
    DEPENDS ${src})
  string(MAKE_C_IDENTIFIER "dist_${fname}" tgt)
  add_custom_target(${tgt} ALL DEPENDS ${ZUVO_DIST_DIR}/${fname})
  zuvo_ship(${fname} TARGET ${tgt})
endfunction()
