# Builds every fuzz target as a plain program that replays its corpus folder
# (fuzz/corpus/<target>/) so the normal test run keeps the targets compiling
# and the saved crash inputs fixed. As under libFuzzer's -malloc_limit_mb, one
# allocation of 2 GiB or more fails the replay (see fuzz/FuzzLimits.h).
file(GLOB replay_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzzer.cpp)
foreach(src IN LISTS replay_sources)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name}_replay ${src} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE ferno_core ferno_edit_sequence)
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT 600
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:max_allocation_size_mb=2048;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endforeach()
# A replay given a path that holds no input fails rather than passing empty;
# a file given by itself is replayed.
if(TARGET json_fuzzer_replay)
  add_test(NAME fuzz_replay_of_a_missing_path_fails COMMAND json_fuzzer_replay ${CMAKE_BINARY_DIR}/no-such-corpus)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/empty-corpus)
  add_test(NAME fuzz_replay_of_an_empty_folder_fails COMMAND json_fuzzer_replay ${CMAKE_BINARY_DIR}/empty-corpus)
  set_tests_properties(fuzz_replay_of_a_missing_path_fails fuzz_replay_of_an_empty_folder_fails PROPERTIES LABELS fuzz WILL_FAIL TRUE)
  file(GLOB json_corpus_files ${CMAKE_SOURCE_DIR}/fuzz/corpus/json_fuzzer/*)
  list(GET json_corpus_files 0 json_corpus_file)
  add_test(NAME fuzz_replay_of_one_file COMMAND json_fuzzer_replay ${json_corpus_file})
  set_tests_properties(fuzz_replay_of_one_file PROPERTIES LABELS fuzz PASS_REGULAR_EXPRESSION "replayed 1 inputs")
endif()
