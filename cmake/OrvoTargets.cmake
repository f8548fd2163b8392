# Shared helpers for the project's targets.

set(ORVO_PCH_HEADERS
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
  <qcoro/qcorotask.h>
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

function(orvo_common_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Everything in the precompiled header must be reachable from every target.
  target_link_libraries(${target} PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
endfunction()

# orvo_add_library(NAME <target> [SHARED] SOURCES ... LIBS ...)
function(orvo_add_library)
  cmake_parse_arguments(A "SHARED" "NAME" "SOURCES;LIBS" ${ARGN})
  if(A_SHARED)
    add_library(${A_NAME} SHARED ${A_SOURCES})
  else()
    add_library(${A_NAME} STATIC ${A_SOURCES})
  endif()
  orvo_common_options(${A_NAME})
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  orvo_use_pch(${A_NAME})
endfunction()

# orvo_add_test(NAME <name> SOURCES ... LIBS ...): one GoogleTest executable for one area,
# registered with CTest, run offscreen with the shipped fonts loaded by the shared main.
function(orvo_add_test)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target test_${A_NAME})
  add_executable(${target} ${A_SOURCES})
  orvo_common_options(${target})
  target_link_libraries(${target} PRIVATE orvo_test_support ${A_LIBS} GTest::gtest GTest::gmock)
  orvo_use_pch(${target})
  add_test(NAME ${A_NAME} COMMAND ${target})
  set_tests_properties(${A_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};ORVO_BUILD_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 300)
endfunction()
