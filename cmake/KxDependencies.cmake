# Every outside library the project links, found once here so that each folder's
# CMakeLists only names imported targets.
set(CMAKE_AUTOMOC ON)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Xml Test)
# The web pop-ups (src/canvas/popview/WebView).
find_package(Qt5WebKitWidgets 5.212 REQUIRED)
# Qt's test target names the build folder for QFINDTESTDATA, which no test
# uses; that absolute path on every test's command line would keep a clone of
# the project elsewhere from reusing the compiler cache.
get_target_property(kx_qt_test_definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER kx_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
set_property(TARGET Qt5::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${kx_qt_test_definitions})
find_package(Boost 1.74 REQUIRED COMPONENTS thread system filesystem date_time)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
# The GUI's platform layer: the X server's window tree and fontconfig's choice
# of a CJK face.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The tests' pointer and keys through the X server.
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(kx::tinyxml UNKNOWN IMPORTED)
set_target_properties(kx::tinyxml PROPERTIES
    IMPORTED_LOCATION ${TINYXML_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${TINYXML_INCLUDE_DIR}
    # Debian builds the library with its STL interface; the header must agree.
    INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)

if(KX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(KX_BUILD_BENCH)
    find_package(benchmark QUIET)
endif()
