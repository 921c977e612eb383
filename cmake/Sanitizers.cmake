# NORVEL_SANITIZE builds everything under AddressSanitizer and UndefinedBehaviorSanitizer (the sanitize
# preset); the tests then stop at the first report instead of carrying on past it.
option(NORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# NORVEL_FUZZ instruments the project's code for libFuzzer (clang only) and builds the fuzz targets.
option(NORVEL_FUZZ "Build the libFuzzer targets (clang)" OFF)

set(NORVEL_SANITIZER_TEST_ENVIRONMENT "")
if(NORVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    set(NORVEL_SANITIZER_TEST_ENVIRONMENT
        "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
endif()
if(NORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "NORVEL_FUZZ needs clang: configure with the fuzz preset")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
