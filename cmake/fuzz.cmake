# With VUZ_FUZZ=ON everything is built for libFuzzer: coverage for the fuzzer
# (its main is linked into the fuzz targets only), AddressSanitizer and the
# undefined-behaviour checks, float-to-int overflow included, each finding
# fatal so that the fuzzer keeps the input.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VUZ_FUZZ needs clang (configure with CC=clang CXX=clang++)")
endif()
set(VUZ_FUZZ_SANITIZERS address,undefined,float-cast-overflow)
add_compile_options(-fsanitize=fuzzer-no-link,${VUZ_FUZZ_SANITIZERS}
  -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${VUZ_FUZZ_SANITIZERS})
