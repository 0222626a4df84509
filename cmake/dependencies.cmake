# Every third-party package comes from Debian (scripts/bootstrap installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 QUIET)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs videoio features2d calib3d video)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)

# Third-party headers outside the default search path, SYSTEM so that their
# warnings are not ours; each module links the ones it uses.
add_library(vuz_opencv INTERFACE)
target_link_libraries(vuz_opencv INTERFACE ${OpenCV_LIBS})
target_include_directories(vuz_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
add_library(vuz_stb INTERFACE)
target_include_directories(vuz_stb SYSTEM INTERFACE /usr/include/stb)
