# Helpers that give every target of the project the same shape.

# kx_add_library(NAME): a shared library built with hidden visibility whose
# objects also form NAME_objects. Folders add sources to NAME_objects with
# target_sources(); the shared library exports only what carries the
# library's export macro. Tests that need internals link NAME_objects.
function(kx_add_library name)
    string(TOUPPER ${name} upper)
    add_library(${name}_objects OBJECT)
    set_target_properties(${name}_objects PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_definitions(${name}_objects PUBLIC ${upper}_LIBRARY)
    target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
    add_library(${name} SHARED)
    target_link_libraries(${name} PUBLIC ${name}_objects)
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINKER_LANGUAGE CXX)
endfunction()

# kx_add_static_library(NAME [SOURCES ...]): a static library that is compiled
# into every deliverable linking it: position independent, hidden symbols, so
# each deliverable keeps its own copy of the module state inside.
function(kx_add_static_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# kx_moc_only_if_needed(TARGET SOURCES...): AUTOMOC only for a program
# whose own sources (or the headers beside them) declare a QObject. The
# libraries it links bring their own moc output; running moc over every test
# program would cost a scan and an extra compile each for nothing.
function(kx_moc_only_if_needed target)
    set(needed OFF)
    foreach(source ${ARGN})
        get_filename_component(path ${source} ABSOLUTE)
        get_filename_component(dir ${path} DIRECTORY)
        get_filename_component(base ${path} NAME_WE)
        foreach(candidate ${path} ${dir}/${base}.h)
            if(EXISTS ${candidate})
                file(STRINGS ${candidate} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
                if(declarations)
                    set(needed ON)
                endif()
            endif()
        endforeach()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
endfunction()

# kx_links_target(RESULT WANTED LIBS...): whether one of LIBS is WANTED or
# links it, directly or through what it links.
function(kx_links_target result wanted)
    set(queue ${ARGN})
    set(seen)
    set(found OFF)
    while(queue)
        list(POP_FRONT queue item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item STREQUAL wanted)
            set(found ON)
            break()
        endif()
        if(NOT TARGET ${item} OR item MATCHES "::" OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links ${item} ${property})
            if(links)
                list(APPEND queue ${links})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# kx_add_test(NAME [GUI] SOURCES ... LIBS ...): one GoogleTest executable
# registered with ctest, run offscreen, in a pinned zone, knowing its data
# folder. GUI tests get a QApplication instead of a QCoreApplication, for
# widgets, fonts and painting; those that link the canvas framework get its
# application object, under which a breach of its release rule fails the
# test. XVFB tests need a real X display: they run under their own Xvfb
# (xvfb-run) on the xcb platform instead of offscreen. SCALES runs the
# program again at each scale factor given (QT_SCALE_FACTOR, in hundredths at
# most), as tests named <name>At<factor>x beside the unscaled one (instead
# of it with SCALED_ONLY); under Xvfb on a screen of 1920x1080 logical
# pixels (3840x2160 at 2). SCALES_FILTER picks the tests of the scaled runs
# (a GoogleTest filter). TWO_SCREENS: the XVFB program runs on two screens
# side by side, 1920x1080 at ratio 1 and 3840x2160 at ratio 2
# (tests/support/two-screens.sh).
function(kx_add_test name)
    cmake_parse_arguments(ARG "GUI;XVFB;SCALED_ONLY;TWO_SCREENS" "TZ;TIMEOUT;EXPECT_OUTPUT;SCALES_FILTER"
                          "SOURCES;LIBS;SCALES" ${ARGN})
    if(NOT ARG_TZ)
        set(ARG_TZ "Asia/Shanghai")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    kx_moc_only_if_needed(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        kx_links_target(canvas kxcanvas ${ARG_LIBS})
        if(canvas)
            target_link_libraries(${name} PRIVATE ${ARG_LIBS} kxtestsupport_canvas)
            # The pages' services (notices, the micro-blog) ask the web hosts
            # of the data folder the services pick beside the program: there
            # the loopback, where nothing listens, and not the product's
            # hosts out on the network.
            file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/config/client.ini
                 "[login]\nwebHost=http://127.0.0.1:1\nblogWebHost=http://127.0.0.1:1\n")
        else()
            target_link_libraries(${name} PRIVATE ${ARG_LIBS} kxtestsupport_gui)
        endif()
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} kxtestsupport)
    endif()
    # A modal window the test did not expect fails it at once and is closed
    # (tests/support/ModalGuard.h), in every program that may show one.
    if(ARG_GUI OR ARG_XVFB)
        target_link_libraries(${name} PRIVATE kxtestsupport_modalguard_startup)
        kx_links_target(canvas kxcanvas ${ARG_LIBS})
        if(canvas)
            target_link_libraries(${name} PRIVATE kxtestsupport_modalguard_canvas)
        endif()
    endif()
    # Its waits share its ctest time-out, and a watchdog ends it, named,
    # before ctest would (tests/support/SignalWaiter.h).
    target_link_libraries(${name} PRIVATE kxtestsupport_watchdog)
    kx_use_test_paths(${name})
    # The tests' own code at its own level (see the top CMakeLists.txt); the
    # code under test keeps the build's.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:${KX_TEST_OPTIMIZATION}>)
    # Half of a test's compile is spent in the same Qt and GoogleTest headers.
    if(ARG_GUI)
        target_precompile_headers(${name} REUSE_FROM kxtestpch_gui)
    else()
        target_precompile_headers(${name} REUSE_FROM kxtestpch)
    endif()
    # Widget tests may paint the skin, so the build's runtime tree must be
    # complete before they run.
    if(ARG_GUI)
        add_dependencies(${name} kx_runtime)
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen" "TZ=${ARG_TZ}")
    set(command ${name})
    if(ARG_XVFB)
        # Nothing the tests run draws with OpenGL. Qt's xcb platform would
        # still set up Mesa's GLX for every window, which keeps a block to the
        # end of the process that the leak checker cannot name once the
        # library is unloaded, and fails every instrumented run.
        set(environment "QT_QPA_PLATFORM=xcb" "QT_XCB_GL_INTEGRATION=none" "TZ=${ARG_TZ}")
        set(command xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" $<TARGET_FILE:${name}>)
        if(ARG_TWO_SCREENS)
            # The screens are set on the running server, and a server resets
            # them when its last client leaves: -noreset.
            set(command xvfb-run -a -s "-screen 0 5760x2160x24 -noreset -nolisten tcp" sh
                        ${PROJECT_SOURCE_DIR}/tests/support/two-screens.sh $<TARGET_FILE:${name}>)
        endif()
    endif()
    # ThreadSanitizer builds: Qt's ordering of our threads made known
    # (tests/support/TsanQtSync.cpp); everything runs several times slower.
    if(KX_SANITIZE STREQUAL "thread")
        # Into the test program alone: xvfb-run's shell, Xvfb and xauth are
        # not instrumented and do not run with the sanitizer's library.
        if(ARG_XVFB)
            set(command xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                env "LD_PRELOAD=$<TARGET_FILE:kxtsanqt>" $<TARGET_FILE:${name}>)
        else()
            list(APPEND environment "LD_PRELOAD=$<TARGET_FILE:kxtsanqt>")
        endif()
        add_dependencies(${name} kxtsanqt)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 5")
    elseif(KX_SANITIZE)
        # AddressSanitizer builds run two to three times slower.
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
    endif()
    # EXPECT_OUTPUT: the run must print a line matching it and end with 0
    # (cmake/KxExpectOutput.cmake), as a program that shows a fault's report.
    if(ARG_EXPECT_OUTPUT)
        set(command ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> "-DEXPECTED=${ARG_EXPECT_OUTPUT}" -P
                    ${PROJECT_SOURCE_DIR}/cmake/KxExpectOutput.cmake)
    endif()
    list(APPEND environment "KX_TEST_TIMEOUT_S=${ARG_TIMEOUT}")
    set(runs)
    set(scales)
    if(NOT ARG_SCALED_ONLY)
        set(runs ${name})
        set(scales plain)
    endif()
    foreach(scale ${ARG_SCALES})
        string(REPLACE "." "_" tag "${scale}")
        list(APPEND runs "${name}At${tag}x")
        list(APPEND scales ${scale})
    endforeach()
    foreach(run ${runs})
        set(run_environment ${environment})
        # A runtime folder of its own: the named local servers of programs
        # running at the same time (the login guard of one account, the
        # updater's) never meet.
        # Short, near the top of the build: a local socket's path must fit in
        # 107 bytes, wherever the project is checked out.
        set(runtime_dir ${PROJECT_BINARY_DIR}/rt/${run})
        file(MAKE_DIRECTORY ${runtime_dir})
        file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        list(APPEND run_environment "XDG_RUNTIME_DIR=${runtime_dir}")
        set(run_command ${command})
        list(FIND runs ${run} index)
        list(GET scales ${index} scale)
        if(NOT scale STREQUAL "plain")
            list(APPEND run_environment "QT_SCALE_FACTOR=${scale}")
            if(ARG_SCALES_FILTER)
                list(APPEND run_environment "GTEST_FILTER=${ARG_SCALES_FILTER}")
            endif()
            if(scale MATCHES "^([0-9]+)\\.([0-9])$")
                set(hundredths "${CMAKE_MATCH_1}${CMAKE_MATCH_2}0")
            elseif(scale MATCHES "^([0-9]+)\\.([0-9][0-9])$")
                set(hundredths "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
            elseif(scale MATCHES "^([0-9]+)$")
                set(hundredths "${CMAKE_MATCH_1}00")
            else()
                message(FATAL_ERROR "kx_add_test(${name}): scale ${scale} is not in hundredths")
            endif()
            math(EXPR screen_width "1920 * ${hundredths} / 100")
            math(EXPR screen_height "1080 * ${hundredths} / 100")
            string(REPLACE "1280x1024x24" "${screen_width}x${screen_height}x24" run_command "${command}")
        endif()
        add_test(NAME ${run} COMMAND ${run_command})
        # A breach of the release rule that no handler failed a test for is
        # printed as "release fault: ..." (src/canvas/ReleasedCanvases.cpp), by
        # the program or by a kxterminal it runs: it fails the run, whatever the
        # program's main installed.
        set_tests_properties(${run} PROPERTIES
            TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "${run_environment}"
            FAIL_REGULAR_EXPRESSION "release fault: ")
        # xvfb-run picks its display number with a race against another one
        # starting at the same moment: one at a time.
        if(ARG_XVFB)
            set_tests_properties(${run} PROPERTIES RESOURCE_LOCK xvfb)
        endif()
    endforeach()
endfunction()

# kx_use_test_paths(TARGET): TARGET's sources may include "KxTestPaths.h",
# which defines KX_TEST_DATA_DIR (the data/ folder beside the calling
# CMakeLists), KX_RUNTIME_DIR (the committed runtime template) and
# KX_BUILD_RUNTIME_DIR (the build's runtime tree) and KX_SOURCE_DIR (the
# sources of src/, for the rules checked over them). The paths are absolute, so
# they live in a header of the build folder, not on the command line: only
# the sources that use them differ between two clones of the project, and
# the compiler cache serves the rest of one clone's build to the other.
function(kx_use_test_paths target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/kx_test_paths)
    file(CONFIGURE OUTPUT ${folder}/KxTestPaths.h CONTENT [[#pragma once
// Written by the build: where the tests of this folder find their files.
#define KX_TEST_DATA_DIR "@CMAKE_CURRENT_SOURCE_DIR@/data"
#define KX_RUNTIME_DIR "@KX_RUNTIME_DIR@"
#define KX_BUILD_RUNTIME_DIR "@KX_BUILD_RUNTIME_DIR@"
#define KX_SOURCE_DIR "@PROJECT_SOURCE_DIR@/src"
]] @ONLY)
    target_include_directories(${target} PRIVATE ${folder})
endfunction()

# Adds every listed sub-folder that has a CMakeLists.txt, so folders can land
# one at a time.
function(kx_add_existing_subdirectories)
    foreach(dir ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# kx_add_screenshot_program(NAME SOURCES ... LIBS ...): a small program that
# renders some of the windows and pop-ups into PNG files, one per picture,
# in the folder given as its only argument. scripts/screenshots.sh runs every
# such program under Xvfb; the list of them is written to
# <build>/screenshot-programs.txt.
function(kx_add_screenshot_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    kx_moc_only_if_needed(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kxscreenshooter Qt5::Widgets)
    kx_use_test_paths(${name})
    add_dependencies(${name} kx_runtime)
    set_property(GLOBAL APPEND PROPERTY KX_SCREENSHOT_PROGRAMS "${name}=$<TARGET_FILE:${name}>")
endfunction()

# kx_add_runtime_tree(): the target kx_runtime, which copies the committed
# runtime template into KX_BUILD_RUNTIME_DIR. Folders that generate files
# into that tree make kx_runtime depend on their own targets.
function(kx_add_runtime_tree)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${KX_RUNTIME_DIR}/*)
    set(stamp ${PROJECT_BINARY_DIR}/runtime-template.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${KX_RUNTIME_DIR} ${KX_BUILD_RUNTIME_DIR}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files}
        COMMENT "Copying the runtime template into ${KX_BUILD_RUNTIME_DIR}")
    add_custom_target(kx_runtime ALL DEPENDS ${stamp})
endfunction()

# Writes the list of screenshot programs once every folder has been read.
function(kx_write_screenshot_list)
    get_property(programs GLOBAL PROPERTY KX_SCREENSHOT_PROGRAMS)
    string(REPLACE ";" "\n" lines "${programs}")
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/screenshot-programs.txt CONTENT "${lines}\n")
endfunction()

# Ninja builds rerun a target's moc scan only when a header scanned before
# changes, so a QObject class added to a target later would never be moc'ed
# in a build folder made before it (undefined staticMetaObject at the link).
# A target whose sources changed since the last configure has its scan's
# stamp removed, which runs the scan again. Called once every folder has
# been read.
function(kx_autogen_follows_sources)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${children})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(NOT automoc)
                continue()
            endif()
            get_target_property(binary_dir ${target} BINARY_DIR)
            get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
            if(NOT autogen_dir)
                set(autogen_dir ${binary_dir}/${target}_autogen)
            endif()
            get_target_property(sources ${target} SOURCES)
            string(SHA1 digest "${sources}")
            set(record ${binary_dir}/CMakeFiles/${target}_autogen_sources.sha1)
            set(recorded "")
            if(EXISTS ${record})
                file(READ ${record} recorded)
            endif()
            if(NOT recorded STREQUAL digest)
                file(REMOVE ${autogen_dir}/timestamp)
                file(WRITE ${record} ${digest})
            endif()
        endforeach()
    endwhile()
endfunction()
