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
