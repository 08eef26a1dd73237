# Shared helpers for the subsystem folders.

# Compiler warnings for one target.
function(tavro_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(TAVRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The Qt Widgets headers nearly every booth source includes, parsed once per target instead of once per
# source: most of a booth file's compile time went to these (and, in its tests, to GoogleTest's).
set(TAVRO_QT_PCH
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QPointer>
  <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QTimer> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QSettings> <QtCore/QUrl> <QtGui/QPainter> <QtWidgets/QWidget>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QComboBox> <QtWidgets/QBoxLayout>
  <QtWidgets/QSlider> <QtWidgets/QScrollArea> <QtWidgets/QPlainTextEdit> <QtWidgets/QCheckBox>
  <QtWidgets/QMenu> <algorithm> <functional> <memory> <optional>)

# tavro_library(NAME FOLDERS dir... [EXCLUDE regex...] [DEPS target...] [PUBLIC_DEPS target...] [QT])
# A static library from every .cpp in the named folders (relative to the current
# folder), or an interface library while the folders hold no sources yet. The
# repository root is on the include path, so headers are included as
# "platform/PlatformMac.h".
function(tavro_library name)
  cmake_parse_arguments(A "QT" "" "FOLDERS;EXCLUDE;DEPS;PUBLIC_DEPS" ${ARGN})
  set(sources)
  foreach(f ${A_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${f}/*.cpp)
    list(APPEND sources ${found})
    if(A_QT)
      file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${f}/*.h)
      list(APPEND sources ${hdrs})
    endif()
  endforeach()
  foreach(rx ${A_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${rx}")
  endforeach()
  set(has_cpp FALSE)
  foreach(s ${sources})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} ${A_DEPS})
    if(A_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
      target_precompile_headers(${name} PRIVATE ${TAVRO_QT_PCH})
    endif()
    tavro_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_DEPS} ${A_DEPS})
  endif()
endfunction()

# tavro_test_suite(NAME FOLDER dir [LIBS target...] [MAIN gtest|own] [QT])
# One GoogleTest program from every .cpp in tests/<dir>; each test case becomes
# a ctest entry. With MAIN own the folder brings its own main() (for example a
# single QApplication for all cases).
function(tavro_test_suite name)
  cmake_parse_arguments(A "QT" "FOLDER;MAIN" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(A_MAIN STREQUAL "own")
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  endif()
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_precompile_headers(${name} PRIVATE ${TAVRO_QT_PCH} <QtTest/QTest> <gtest/gtest.h>)
  endif()
  target_compile_definitions(${name} PRIVATE
    TAVRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVRO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TAVRO_OUT_DIR="${TAVRO_OUT}")
  tavro_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# Adds every subfolder of the current folder that holds a CMakeLists.txt, in
# name order.
function(tavro_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
