# The Windows build (cross-compiled with cmake/mingw-w64-x86_64.cmake): the outside
# libraries are the static builds tools/windows.sh installs into build-win/deps/prefix
# (CMAKE_PREFIX_PATH), linked into one exe with no DLL beside it.

find_package(SDL2 REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(miniupnpc REQUIRED CONFIG)

add_library(talvex_router_libs INTERFACE)
# The static miniupnpc must be told so before its headers, and needs Winsock after it.
target_compile_definitions(talvex_router_libs INTERFACE MINIUPNP_STATICLIB)
target_link_libraries(talvex_router_libs INTERFACE miniupnpc::miniupnpc ws2_32 iphlpapi)

add_library(talvex_media_libs INTERFACE)
target_link_libraries(talvex_media_libs INTERFACE SDL2_ttf::SDL2_ttf-static
  SDL2_mixer::SDL2_mixer-static Freetype::Freetype SDL2::SDL2-static)
# The launcher has its own main(); SDL must not replace it.
target_compile_definitions(talvex_media_libs INTERFACE SDL_MAIN_HANDLED)

# The icon is drawn as text (res/talvex.xpm); ImageMagick makes the .ico windres needs.
find_program(TALVEX_CONVERT convert REQUIRED)
set(TALVEX_ICO ${CMAKE_BINARY_DIR}/talvex.ico)
add_custom_command(OUTPUT ${TALVEX_ICO}
  COMMAND ${TALVEX_CONVERT} ${CMAKE_SOURCE_DIR}/res/talvex.xpm -define icon:auto-resize=48,32,16 ${TALVEX_ICO}
  DEPENDS ${CMAKE_SOURCE_DIR}/res/talvex.xpm VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/res/talvex-launcher.rc.in ${CMAKE_BINARY_DIR}/talvex-launcher.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/talvex-launcher.rc PROPERTIES OBJECT_DEPENDS ${TALVEX_ICO})
set(TALVEX_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/talvex-launcher.rc)

# The tests that make sense on Windows: every source of tests/ except those that need a
# Linux-only fixture (network namespaces, Xvfb, ngircd, miniupnpd, a POSIX terminal,
# launcher processes started with fork, mkdtemp and narrow paths as in the map tests'
# support) or POSIX headers, directly or through a test header that does.
function(talvex_windows_tests list_var)
  set(posix "sys/|unistd|arpa/|netinet/|poll\\.h|fcntl|signal\\.h|spawn|dirent|net/if|netdb")
  set(fixtures "support/(launcher_process|netns_lan|terminal_io|x_window|x_image|match_lan|private_network|line_peer|upnp_router|silent_resolver|windows_build|exfat_stick)|platform/posix/|lobby/map_test_support")
  set(pattern "${posix}|${fixtures}")
  # Test headers that lead to one of those count as such too (two levels deep).
  file(GLOB_RECURSE headers RELATIVE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/*.h)
  set(added)
  foreach(pass 1 2)
    foreach(h ${headers})
      file(STRINGS ${CMAKE_SOURCE_DIR}/tests/${h} hits REGEX "#include [<\"](${pattern})")
      # Included with its folder or, beside it, without.
      get_filename_component(name ${h} NAME)
      string(REPLACE "." "\\." name_re "${name}")
      set(h_re "[a-z_/]*${name_re}")
      if(hits AND NOT h_re IN_LIST added)
        list(APPEND added "${h_re}")
        set(pattern "${pattern}|${h_re}")
      endif()
    endforeach()
  endforeach()
  set(kept)
  foreach(src ${${list_var}})
    file(STRINGS ${src} linux_only REGEX "#include [<\"](${pattern})")
    if(NOT linux_only)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()
