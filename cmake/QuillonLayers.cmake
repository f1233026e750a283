# quillon_add_layer(<target> [PREFIX <folder>] [SOURCES <files>...] [LINKS <targets>...])
#
# One static library for the subsystem folder being processed. Its include root holds only a link
# to that folder, so sources see their own folder plus those of the layers they link: an include of
# a folder above fails to compile instead of tangling the layers. PREFIX puts the link one folder
# down, so that the window layer's headers read "gui/app/…" and never pass for the core's "app/…".
# Without sources the target is an interface library (a folder of headers only).
function(quillon_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "SOURCES;LINKS")
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/layers/${name})
    set(parent ${root})
    if(arg_PREFIX)
        set(parent ${root}/${arg_PREFIX})
    endif()
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${parent}/${folder} SYMBOLIC)
    if(arg_SOURCES)
        add_library(${name} STATIC ${arg_SOURCES})
        target_include_directories(${name} PUBLIC ${root})
        target_link_libraries(${name} PUBLIC ${arg_LINKS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${root})
        target_link_libraries(${name} INTERFACE ${arg_LINKS})
    endif()
endfunction()
