# Test helpers shared by every tests/<subsystem> folder.
find_package(GTest REQUIRED)
include(GoogleTest)

# The environment every test runs in: offscreen Qt, a private GStreamer registry that sees
# this build's plugins, fakesink as the audio output and fakevideosink as the video output.
# Tests set AppData themselves.
set(REELHOUSE_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "GST_REGISTRY=${CMAKE_BINARY_DIR}/test-gst-registry.bin"
    "GST_PLUGIN_PATH=${CMAKE_BINARY_DIR}/bin"
    "REELHOUSE_AUDIO_SINK=fakesink sync=false"
    "REELHOUSE_VIDEO_SINK=fakevideosink"
    "REELHOUSE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "ASAN_OPTIONS=detect_odr_violation=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1")
# A sanitizer build's plugins (Panswap.so, WavDest.so) need the sanitizer runtime, which the
# uninstrumented gst-plugin-scanner lacks: it would blacklist them. Scan in the test process.
# GLib's slice allocator recycles memory out of the sanitizers' sight; plain malloc lets them
# see every block freed and allocated again (ThreadSanitizer would otherwise take a buffer
# recycled on another thread for a race, and AddressSanitizer miss a use after free).
if(REELHOUSE_SANITIZE)
    list(APPEND REELHOUSE_TEST_ENVIRONMENT "GST_REGISTRY_FORK=no" "G_SLICE=always-malloc")
endif()

# A ThreadSanitizer build makes GLib's locks visible to the sanitizer in every test program
# (tests/support/TsanGlibSync.cpp); the programs export those definitions to GStreamer.
if(REELHOUSE_SANITIZE MATCHES "thread")
    add_library(reelhouse_tsan_glib_sync OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TsanGlibSync.cpp)
    target_link_libraries(reelhouse_tsan_glib_sync PRIVATE PkgConfig::GST)
endif()

function(reelhouse_add_sanitizer_support name)
    if(TARGET reelhouse_tsan_glib_sync)
        target_sources(${name} PRIVATE $<TARGET_OBJECTS:reelhouse_tsan_glib_sync>)
        target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
        set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    endif()
endfunction()

# reelhouse_add_gtest(NAME SOURCES files... LIBS targets...)
# A GoogleTest executable; each test case becomes its own CTest test.
function(reelhouse_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    reelhouse_add_sanitizer_support(${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${name}_TESTS)
    # Passed through gtest_discover_tests' PROPERTIES the environment list is flattened and only
    # its first entry survives; set it on the discovered tests once their list is known instead.
    set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${environment_file}
        "set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
        "    ENVIRONMENT [==[${REELHOUSE_TEST_ENVIRONMENT}]==] TIMEOUT 300)\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

# reelhouse_add_qtest(NAME SOURCES files... LIBS targets...)
# A Qt Test executable (widgets on the offscreen platform), one CTest test.
function(reelhouse_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    reelhouse_add_sanitizer_support(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${REELHOUSE_TEST_ENVIRONMENT}" TIMEOUT 600)
endfunction()
