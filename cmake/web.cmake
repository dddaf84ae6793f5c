# The web build: the game compiled with emscripten into a static folder (index.html, the
# page's script and style, brakvik.js, brakvik.wasm and brakvik.data with the three picture
# files). Build-time tools run on the build machine, so they come from a native build
# (BRAKVIK_NATIVE_BUILD); emscripten cannot fetch its ports offline, so nothing needs them.
set(BRAKVIK_NATIVE_BUILD "" CACHE PATH "A native build folder holding the font converter and the picture generator")
set(BRAKVIK_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the web page's files go")
set(BRAKVIK_CONSOLEFONTS_DIR /usr/share/consolefonts CACHE PATH
    "Directory holding the console-data PSF fonts")
set(fontconv ${BRAKVIK_NATIVE_BUILD}/tools/fontconv/brakvik_fontconv)
set(picgen ${BRAKVIK_NATIVE_BUILD}/tools/pictures/brakvik_picgen)
foreach(tool ${fontconv} ${picgen})
  if(NOT EXISTS ${tool})
    message(FATAL_ERROR "${tool} is missing: build natively first (make build) and set "
                        "BRAKVIK_NATIVE_BUILD to that build folder.")
  endif()
endforeach()

# CLI11 and nlohmann/json are header-only: their folders alone are put on the include path
# (all of /usr/include would bring the build machine's C library in).
set(host_include ${CMAKE_BINARY_DIR}/host-include)
foreach(dir CLI nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/install-deps build")
  endif()
  file(MAKE_DIRECTORY ${host_include})
  file(CREATE_LINK /usr/include/${dir} ${host_include}/${dir} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${host_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_include})

# The game needs exceptions (a run ends by one thrown out of a wait), and Asyncify so that
# its blocking waits yield to the browser; wasm exceptions do not mix with Asyncify.
add_compile_options(-fexceptions)

# The VGA fonts, converted by the native converter.
set(font_source ${CMAKE_BINARY_DIR}/generated/vga_fonts.cpp)
set(fonts ${BRAKVIK_CONSOLEFONTS_DIR}/default8x16.psf.gz ${BRAKVIK_CONSOLEFONTS_DIR}/cp865-8x16.psf.gz
    ${BRAKVIK_CONSOLEFONTS_DIR}/cp865-8x8.psf.gz)
add_custom_command(
  OUTPUT ${font_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${fontconv} ${font_source} ${fonts}
  DEPENDS ${fontconv} ${fonts}
  COMMENT "Converting the VGA console fonts (native converter)"
  VERBATIM)
# Compiled here, where the file's rule is (see tools/fontconv), and taken by brakvik_pc.
add_library(brakvik_fonts OBJECT ${font_source})
target_include_directories(brakvik_fonts PRIVATE ${PROJECT_SOURCE_DIR}/src)
set(BRAKVIK_FONT_SOURCE $<TARGET_OBJECTS:brakvik_fonts>)

# The three pictures, drawn by the native generator and packed into brakvik.data.
set(picture_dir ${CMAKE_BINARY_DIR}/pictures)
set(pictures ${picture_dir}/spillehi.raw ${picture_dir}/smlfntcp.raw ${picture_dir}/graf.raw)
add_custom_command(
  OUTPUT ${pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${picture_dir}
  COMMAND ${picgen} ${picture_dir}
  DEPENDS ${picgen}
  COMMENT "Drawing the board, font and graph pictures (native generator)"
  VERBATIM)
# The page's icons are the program's: the tab's, and the installed page's in the manifest.
set(icon_sizes 64 128 256)
set(icons "")
foreach(size ${icon_sizes})
  list(APPEND icons ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/brakvik.png)
endforeach()
add_custom_command(
  OUTPUT ${icons}
  COMMAND ${picgen} --icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS ${picgen}
  COMMENT "Drawing the icons (native generator)"
  VERBATIM)
add_custom_target(brakvik_pictures DEPENDS ${pictures} ${icons})

set(page_dir ${PROJECT_SOURCE_DIR}/src/frontends/browser/page)
set(page_files ${page_dir}/index.html ${page_dir}/page.js ${page_dir}/page.css
    ${page_dir}/key_bar.js ${page_dir}/phone_view.js ${page_dir}/phone.css
    ${page_dir}/offline.js ${page_dir}/game_file.js ${page_dir}/manifest.webmanifest
    ${page_dir}/rooms.js ${page_dir}/rooms.css)
set(storage_js ${PROJECT_SOURCE_DIR}/src/frontends/browser/state_storage.js)

function(brakvik_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${BRAKVIK_WEB_DIR})
  target_link_options(${target} PRIVATE
    -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js -lwebsocket.js
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_brakvik_check_game_file"
    --pre-js ${storage_js}
    "SHELL:--preload-file ${picture_dir}@/data")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${storage_js} ${pictures})
  add_dependencies(${target} brakvik_pictures)
  # The page's files beside the program's, and the service worker that keeps exactly these
  # files, one build's, for playing offline: its list and build id are made from them here.
  set(site_files ${target}.js ${target}.wasm ${target}.data)
  set(copies "")
  foreach(file ${page_files})
    get_filename_component(name ${file} NAME)
    list(APPEND site_files ${name})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${file} ${BRAKVIK_WEB_DIR}/${name})
  endforeach()
  foreach(size ${icon_sizes})
    set(name icon-${size}.png)
    if(size EQUAL 64)
      set(name icon.png)
    endif()
    list(APPEND site_files ${name})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy
         ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/brakvik.png ${BRAKVIK_WEB_DIR}/${name})
  endforeach()
  string(JOIN "," site_list ${site_files})
  set(worker_in ${PROJECT_SOURCE_DIR}/src/frontends/browser/sw.js.in)
  set(worker_script ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake)
  add_custom_command(
    OUTPUT ${BRAKVIK_WEB_DIR}/sw.js
    ${copies}
    COMMAND ${CMAKE_COMMAND} -DSITE=${BRAKVIK_WEB_DIR} -DFILES=${site_list}
            -DTEMPLATE=${worker_in} -P ${worker_script}
    DEPENDS ${target} ${page_files} ${icons} ${worker_in} ${worker_script}
    COMMENT "The page's files and its service worker"
    VERBATIM)
  add_custom_target(${target}_site ALL DEPENDS ${BRAKVIK_WEB_DIR}/sw.js)
endfunction()
