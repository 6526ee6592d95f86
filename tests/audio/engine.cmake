# Tests of the engine (loading and the transport). Included from tests/audio/CMakeLists.txt.
reelhouse_add_gtest(engine_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CassetteLoadingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TransportTest.cpp
    LIBS reelhouse_engine reelhouse_audio_test_support)
