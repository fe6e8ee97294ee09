# clang with libFuzzer's coverage and the sanitizers on everything it builds;
# the fuzz targets add libFuzzer's own main when they link.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(QUARVINE_SANITIZERS "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "-fsanitize=fuzzer-no-link ${QUARVINE_SANITIZERS}")
set(CMAKE_CXX_FLAGS_INIT "-fsanitize=fuzzer-no-link ${QUARVINE_SANITIZERS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${QUARVINE_SANITIZERS})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${QUARVINE_SANITIZERS})
