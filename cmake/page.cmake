# A program that runs in our own page (web/index.html): WebGL 2 on the page's
# canvas, started by the page (callMain) once it is loaded and tapped, the
# browser's event loop driving it after main() returns.
function(zd_page_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sINVOKE_RUN=0 "-sEXPORTED_RUNTIME_METHODS=['callMain']")
endfunction()
