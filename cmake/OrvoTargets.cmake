# Shared helpers for the project's targets.

# The first entry declares the coroutine task type [[nodiscard]] before anything defines it.
set(ORVO_PCH_HEADERS
  ${PROJECT_SOURCE_DIR}/src/platform/async/task_nodiscard.h
  <QtCore/QObject>
  <QtCore/QString>
  <QtCore/QStringList>
  <QtCore/QByteArray>
  <QtCore/QVariant>
  <QtCore/QPointer>
  <QtCore/QTimer>
  <QtCore/QDateTime>
  <QtCore/QUrl>
  <functional>
  <memory>
  <optional>
  <string>
  <vector>
  <nlohmann/json.hpp>
)

# One precompiled header for the whole project: every target reuses it, so it is built once instead of
# once per target (each copy is well over 100 MB and takes as long as several sources).
add_library(orvo_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_compile_definitions(orvo_pch PRIVATE QT_NO_KEYWORDS)
target_link_libraries(orvo_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
set_target_properties(orvo_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_precompile_headers(orvo_pch PRIVATE ${ORVO_PCH_HEADERS})

function(orvo_use_pch target)
  target_precompile_headers(${target} REUSE_FROM orvo_pch)
endfunction()

# The test executables share a second one that adds the test framework and the widget headers nearly every
# test area includes (QtTest stays out: its headers read a macro whose value differs per test target).
set(ORVO_TEST_PCH_HEADERS
  ${ORVO_PCH_HEADERS}
  <gtest/gtest.h>
  <gmock/gmock.h>
  <QtCore/QDir>
  <QtCore/QFile>
  <QtCore/QTemporaryDir>
  <QtGui/QImage>
  <QtWidgets/QApplication>
  <QtWidgets/QComboBox>
  <QtWidgets/QLabel>
  <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton>
  <QtWidgets/QScrollArea>
  <QtWidgets/QScrollBar>
  <QtWidgets/QToolButton>
  <QtWidgets/QVBoxLayout>
  <QtWidgets/QWidget>
)

# Combined compilation units. Most of a source's compile time goes to the same Qt, QCoro and JSON templates
# instantiated and generated again in every unit, so each target compiles its sources a few at a time in one
# unit: consecutive sources of one folder, up to ORVO_UNITY_BYTES of source text in a unit. A combined unit
# names its sources by paths relative to itself, so that ccache finds the same entry from any clone whose
# build folder sits in the same place under the checkout (CCACHE_BASEDIR makes the rest relative).
# The build is warning-free, and stays so.
option(ORVO_WERROR "Treat compiler warnings as errors" ON)

option(ORVO_UNITY "Compile each target's sources a few at a time in combined units" ON)
set(ORVO_UNITY_BYTES 60000 CACHE STRING "Source text one combined unit may hold, in bytes")
set(ORVO_UNITY_FILES 10 CACHE STRING "Sources one combined unit may hold")
# Test areas are rebuilt far less often than they are built whole, and their sources share more of the same
# test-framework templates, so their units are larger.
set(ORVO_TEST_UNITY_BYTES 150000 CACHE STRING "Source text one combined test unit may hold, in bytes")
set(ORVO_TEST_UNITY_FILES 24 CACHE STRING "Sources one combined test unit may hold")

# orvo_unity_sources(<target> <out-var> <sources>...): the sources to give the target: headers as they
# are (automoc reads them), the C++ sources folded into combined units. A source too large for a unit with
# others, or marked ORVO_ALONE, stays alone.
function(orvo_unity_sources target out)
  set(sources ${ARGN})
  # A caller may set unity_bytes and unity_files to other limits.
  if(NOT DEFINED unity_bytes)
    set(unity_bytes ${ORVO_UNITY_BYTES})
  endif()
  if(NOT DEFINED unity_files)
    set(unity_files ${ORVO_UNITY_FILES})
  endif()
  if(NOT ORVO_UNITY)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(result)
  set(batch)
  set(batch_bytes 0)
  set(batch_dir "")
  set(index 0)
  set(unit_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  # A trailing marker flushes the last batch.
  foreach(src IN LISTS sources ITEMS "<end>")
    set(flush FALSE)
    set(alone FALSE)
    set(is_cpp FALSE)
    if(src STREQUAL "<end>")
      set(flush TRUE)
    else()
      get_filename_component(abs ${src} ABSOLUTE)
      get_filename_component(ext ${abs} LAST_EXT)
      get_filename_component(dir ${abs} DIRECTORY)
      if(ext STREQUAL ".cpp")
        set(is_cpp TRUE)
        file(SIZE ${abs} bytes)
        get_property(alone_sources GLOBAL PROPERTY ORVO_ALONE_SOURCES)
        set(own FALSE)
        # A source with flags of its own is compiled with them, alone.
        get_source_file_property(own_defs ${abs} COMPILE_DEFINITIONS)
        get_source_file_property(own_opts ${abs} COMPILE_OPTIONS)
        if(abs IN_LIST alone_sources OR own_defs OR own_opts)
          set(own TRUE)
        endif()
        list(LENGTH batch count)
        math(EXPR total "${batch_bytes} + ${bytes}")
        if(own OR bytes GREATER unity_bytes)
          set(alone TRUE)
        elseif(count GREATER_EQUAL unity_files OR total GREATER unity_bytes
               OR (count GREATER 0 AND NOT dir STREQUAL batch_dir))
          set(flush TRUE)
        endif()
      else()
        list(APPEND result ${src})
      endif()
    endif()
    if(flush OR alone)
      list(LENGTH batch count)
      if(count EQUAL 1)
        list(APPEND result ${batch})
      elseif(count GREATER 1)
        set(text "// Generated: compiles these sources as one unit.\n")
        foreach(member IN LISTS batch)
          file(RELATIVE_PATH rel ${unit_dir} ${member})
          string(APPEND text "#include \"${rel}\"\n")
        endforeach()
        set(unit ${unit_dir}/unit_${index}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "${text}" @ONLY)
        list(APPEND result ${unit})
        foreach(member IN LISTS batch)
          # Still listed, for editors and automoc, but compiled through the unit.
          set_source_files_properties(${member} PROPERTIES HEADER_FILE_ONLY ON)
          list(APPEND result ${member})
          # automoc finds a class's header through its source; that source is no longer compiled itself.
          get_filename_component(member_dir ${member} DIRECTORY)
          get_filename_component(member_name ${member} NAME_WE)
          if(EXISTS ${member_dir}/${member_name}.h)
            list(APPEND result ${member_dir}/${member_name}.h)
          endif()
        endforeach()
        math(EXPR index "${index} + 1")
      endif()
      set(batch)
      set(batch_bytes 0)
    endif()
    if(alone)
      list(APPEND result ${abs})
    elseif(is_cpp)
      list(APPEND batch ${abs})
      math(EXPR batch_bytes "${batch_bytes} + ${bytes}")
      set(batch_dir ${dir})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A source that defines names other sources of its folder define too, or that is heavy enough to be
# recompiled alone after an edit: orvo_compile_alone(<source>...).
function(orvo_compile_alone)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ORVO_ALONE_SOURCES ${abs})
  endforeach()
endfunction()

function(orvo_common_options target)
  # -Wno-subobject-linkage: GCC takes a source included into a combined unit for a header and warns of
  # its own internal types in coroutine frames. -Wno-missing-field-initializers: a designated initializer
  # leaves the members it does not name at their defaults on purpose, which GCC 12 warns of.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-subobject-linkage
    -Wno-missing-field-initializers)
  if(ORVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Everything in the precompiled header must be reachable from every target.
  target_link_libraries(${target} PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
endfunction()

# orvo_add_library(NAME <target> [SHARED] SOURCES ... LIBS ...)
function(orvo_add_library)
  cmake_parse_arguments(A "SHARED" "NAME" "SOURCES;LIBS" ${ARGN})
  orvo_unity_sources(${A_NAME} sources ${A_SOURCES})
  if(A_SHARED)
    add_library(${A_NAME} SHARED ${sources})
  else()
    add_library(${A_NAME} STATIC ${sources})
  endif()
  orvo_common_options(${A_NAME})
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  orvo_use_pch(${A_NAME})
endfunction()

# The test areas' precompiled header, made on first use (the test framework is found by tests/).
function(orvo_use_test_pch target)
  if(NOT TARGET orvo_test_pch)
    add_library(orvo_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    orvo_common_options(orvo_test_pch)
    target_link_libraries(orvo_test_pch PRIVATE Qt6::Widgets Qt6::Network GTest::gtest GTest::gmock)
    set_target_properties(orvo_test_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(orvo_test_pch PRIVATE ${ORVO_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM orvo_test_pch)
endfunction()

# The environment every test entry runs in.
function(orvo_test_environment out)
  set(${out} "QT_QPA_PLATFORM=offscreen;ORVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};ORVO_BUILD_DIR=${PROJECT_BINARY_DIR}"
    PARENT_SCOPE)
endfunction()

# orvo_add_test(NAME <name> [SHARDS <n>] SOURCES ... LIBS ...): one GoogleTest executable for one area,
# registered with CTest, run offscreen with the shipped fonts loaded by the shared main. A large area is
# registered as <n> CTest entries <name>.1 … <name>.n, each running its share of the tests (GoogleTest
# sharding), so parallel runs spread it over the cores and a loaded machine does not push it past the limit.
function(orvo_add_test)
  cmake_parse_arguments(A "" "NAME;SHARDS" "SOURCES;LIBS" ${ARGN})
  set(target test_${A_NAME})
  set(unity_bytes ${ORVO_TEST_UNITY_BYTES})
  set(unity_files ${ORVO_TEST_UNITY_FILES})
  orvo_unity_sources(${target} sources ${A_SOURCES})
  add_executable(${target} ${sources})
  orvo_common_options(${target})
  target_link_libraries(${target} PRIVATE orvo_test_support ${A_LIBS} GTest::gtest GTest::gmock)
  orvo_use_test_pch(${target})
  # Template layouts run in the layout process, started from beside the test executable.
  add_dependencies(${target} orvo-template-layout)
  orvo_test_environment(environment)
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    add_test(NAME ${A_NAME} COMMAND ${target})
    set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${A_NAME}.${number} COMMAND ${target})
    set_tests_properties(${A_NAME}.${number} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}"
      TIMEOUT 300)
  endforeach()
endfunction()

# orvo_run_apart(NAME <name> ENTRY <entry> TESTS <pattern> [TIMEOUT <seconds>]), after orvo_add_test of the
# area <name> in the same folder: its tests that match the GoogleTest pattern run in a CTest entry of their
# own, <name>.<entry>, and the area's other entries leave them out. For tests whose own work is long (a
# flood, a child process that synchronises a large catalogue): a loaded machine stretches them past what
# a shard may take, so their entry has a limit of its own (1800 s by default) and holds nothing else.
function(orvo_run_apart)
  cmake_parse_arguments(A "" "NAME;ENTRY;TESTS;TIMEOUT" "" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 1800)
  endif()
  get_property(entries DIRECTORY PROPERTY TESTS)
  foreach(entry IN LISTS entries)
    if(entry STREQUAL A_NAME OR entry MATCHES "^${A_NAME}\\.[0-9]+$")
      get_test_property(${entry} ENVIRONMENT environment)
      set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment};GTEST_FILTER=-${A_TESTS}")
    endif()
  endforeach()
  orvo_test_environment(environment)
  add_test(NAME ${A_NAME}.${A_ENTRY} COMMAND test_${A_NAME} --gtest_filter=${A_TESTS})
  set_tests_properties(${A_NAME}.${A_ENTRY} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${A_TIMEOUT})
endfunction()
