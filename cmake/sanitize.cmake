# The native build with AddressSanitizer and UndefinedBehaviorSanitizer in
# every program and library; the first report ends the program.
set(QUARVINE_SANITIZERS "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT ${QUARVINE_SANITIZERS})
set(CMAKE_CXX_FLAGS_INIT ${QUARVINE_SANITIZERS})
set(CMAKE_EXE_LINKER_FLAGS_INIT ${QUARVINE_SANITIZERS})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${QUARVINE_SANITIZERS})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${QUARVINE_SANITIZERS})
