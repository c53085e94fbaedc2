# A program that runs in our own page (web/index.html): WebGL 2 on the page's
# canvas, started by the page (callMain) once it is loaded and tapped, the
# browser's event loop driving it after main() returns.
function(zd_page_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sINVOKE_RUN=0 "-sEXPORTED_RUNTIME_METHODS=['callMain']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")
endfunction()

# The content folder packed into the page's files at /content, and the UI's
# font where the painter looks for it on Debian (fonts-dejavu-core).
set(ZD_PAGE_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
function(zd_page_content target)
  if(NOT EXISTS ${ZD_PAGE_FONT})
    message(FATAL_ERROR "${ZD_PAGE_FONT} is missing: install deps/debian.txt")
  endif()
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
                      "SHELL:--preload-file ${ZD_PAGE_FONT}@${ZD_PAGE_FONT}")
endfunction()
