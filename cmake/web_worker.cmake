# Writes the page's service worker (cmake -P): SITE/sw.js from TEMPLATE, with the build's files
# (FILES, names in SITE separated by commas), the SHA-256 of each, and the build's id, a hash
# of them all. The worker caches those files under that id and checks every one it fetches
# against its hash, so one build's files are never mixed with another's.
foreach(var SITE FILES TEMPLATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "web_worker.cmake: ${var} is not given")
  endif()
endforeach()
string(REPLACE "," ";" files "${FILES}")
list(SORT files)
set(entries "")
set(summary "")
foreach(name ${files})
  if(NOT EXISTS ${SITE}/${name})
    message(FATAL_ERROR "web_worker.cmake: ${SITE}/${name} is missing")
  endif()
  file(SHA256 ${SITE}/${name} hash)
  list(APPEND entries "\n    \"${name}\": \"${hash}\"")
  string(APPEND summary "${name} ${hash}\n")
endforeach()
string(SHA256 id "${summary}")
string(SUBSTRING ${id} 0 16 BRAKVIK_BUILD_ID)
string(JOIN "," BRAKVIK_BUILD_FILES ${entries})

# A file left in the folder by something else is not the build's and is not kept offline.
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name ${present})
  if(NOT name STREQUAL "sw.js" AND NOT IS_DIRECTORY ${SITE}/${name})
    list(FIND files ${name} at)
    if(at EQUAL -1)
      message(STATUS "${SITE}/${name} is not one of the build's files: not kept offline")
    endif()
  endif()
endforeach()

configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
# Written now even when unchanged: the build's rule goes by its date.
file(TOUCH ${SITE}/sw.js)
