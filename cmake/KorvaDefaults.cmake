# Warnings on and clean for every target of the project. tools/test (what CI
# runs) turns KORVA_WERROR on, so a new warning fails the build there. A plain
# configure leaves it off (another compiler may warn of more); tools/run keeps
# what the build folder has, so a run after the tests rebuilds nothing.
option(KORVA_WERROR "Treat compiler warnings as errors" OFF)

function(korva_defaults target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-qual
    -Wformat=2 -Wimplicit-fallthrough -Werror=return-type)
  if(KORVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# A GoogleTest executable registered with ctest. Tests run under the offscreen
# platform and the Sao Paulo time zone, as the buyers' machines do.
# QT_MAIN: the test program runs a QApplication (screens, dialogs, the module).
function(korva_test name)
  cmake_parse_arguments(KT "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  korva_defaults(${name})
  if(KT_QT_MAIN)
    target_link_libraries(${name} PRIVATE ${KT_LIBS} korva_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=America/Sao_Paulo;LANG=C.UTF-8")
endfunction()
