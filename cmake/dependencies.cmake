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
# Pictures (platform/content/image_file): decoded by the two libraries directly,
# so that their messages become our errors and no other codec is ever tried.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
# FFmpeg: every video read and written, sound files and resampling.
pkg_check_modules(AVFORMAT REQUIRED IMPORTED_TARGET libavformat)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec)
pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)
pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale)
pkg_check_modules(SWRESAMPLE REQUIRED IMPORTED_TARGET libswresample)
# FFmpeg's device support: the live view's V4L2 camera (platform/capture).
pkg_check_modules(AVDEVICE REQUIRED IMPORTED_TARGET libavdevice)
# SDL: the live view's window (platform/window).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Bullet's collision module answers ray casts (src/platform/physics/bullet);
# its dynamics and soft bodies, which bullet.pc also names, go unused.
pkg_check_modules(BULLET REQUIRED bullet)
# OpenEXR holds the float textures of vertex animations (platform/content/vat_file).
pkg_check_modules(OPENEXR REQUIRED IMPORTED_TARGET OpenEXR)
# zlib: the VAT reader inflates an EXR's chunks once to hold them to the
# header's data window before OpenEXR reads them.
find_package(ZLIB REQUIRED)

# Third-party headers outside the default search path, SYSTEM so that their
# warnings are not ours; each module links the ones it uses.
add_library(vuz_opencv INTERFACE)
target_link_libraries(vuz_opencv INTERFACE ${OpenCV_LIBS})
target_include_directories(vuz_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
add_library(vuz_stb INTERFACE)
target_include_directories(vuz_stb SYSTEM INTERFACE /usr/include/stb)
add_library(vuz_ffmpeg INTERFACE)
target_link_libraries(vuz_ffmpeg INTERFACE PkgConfig::AVFORMAT PkgConfig::AVCODEC PkgConfig::AVUTIL
  PkgConfig::SWSCALE PkgConfig::SWRESAMPLE)
add_library(vuz_openexr INTERFACE)
target_link_libraries(vuz_openexr INTERFACE PkgConfig::OPENEXR)
add_library(vuz_bullet INTERFACE)
target_link_libraries(vuz_bullet INTERFACE BulletCollision LinearMath)
target_include_directories(vuz_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_compile_options(vuz_bullet INTERFACE ${BULLET_CFLAGS_OTHER})
