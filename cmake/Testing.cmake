# varko_test(): one GoogleTest program, labelled with the area it tests.
#
#   varko_test(NAME platform_files LABEL platform SOURCES files_test.cpp LIBS ...)
#
# Each test runs with the driver directory known (VARKO_DRIVER_DIR) and, through the
# test-support fixture, its own fresh machine state.
function(varko_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE platform platform_testsupport GTest::gtest_main ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE VARKO_DRIVER_DIR="${VARKO_DRIVER_DIR}"
                             VARKO_TEST_BIN_DIR="${CMAKE_CURRENT_BINARY_DIR}"
                             VARKO_TEST_SRC_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(${T_NAME} PROPERTIES BUILD_RPATH "${VARKO_DRIVER_DIR}")
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "VARKO_DRIVER_DIR=${VARKO_DRIVER_DIR}")
  if(VARKO_SANITIZE)
    # The leak checker is on; what it reports in third-party libraries is listed apart.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1" "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL};${T_LABELS}" TIMEOUT 300 ENVIRONMENT "${env}")
endfunction()

# Every *_test.cpp file in a folder becomes its own test program named <label>_<stem>.
function(varko_tests_in_folder label)
  cmake_parse_arguments(F "" "" "LIBS;DEPENDS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(f ${files})
    get_filename_component(stem ${f} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    varko_test(NAME ${label}_${stem} LABEL ${label} SOURCES ${f} LIBS ${F_LIBS} DEPENDS ${F_DEPENDS})
  endforeach()
endfunction()

# A module the tests load, built like a deliverable (hidden visibility, the export list of its
# .def file) under the file name FILE (e.g. SPOOLDRV.DLL) into the folder OUT, outside the
# driver directory.
function(varko_test_module target)
  cmake_parse_arguments(M "" "FILE;DEF;OUT" "SOURCES" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_gen)
  file(MAKE_DIRECTORY ${gen} ${M_OUT})
  add_custom_command(OUTPUT ${gen}/exports.cpp ${gen}/exports.map
    COMMAND varko_def ${CMAKE_CURRENT_SOURCE_DIR}/${M_DEF} ${gen}/exports.cpp ${gen}/exports.map
    DEPENDS varko_def ${CMAKE_CURRENT_SOURCE_DIR}/${M_DEF} VERBATIM)
  add_library(${target} MODULE ${M_SOURCES} ${gen}/exports.cpp)
  target_link_libraries(${target} PRIVATE platform)
  get_filename_component(stem ${M_FILE} NAME_WE)
  get_filename_component(suffix ${M_FILE} LAST_EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${stem} SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY ${M_OUT}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "${VARKO_DRIVER_DIR}")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${gen}/exports.map" -Wl,--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${gen}/exports.map)
endfunction()
