# Makes the GNOME 43-44 copy of the shared extension code from its ES-module form: those shells
# load a file through the legacy imports object, which sees top-level var bindings only and
# knows no export statement.
# Usage: cmake -DINPUT=placer.js -DOUTPUT=out/placer.js -P legacy.cmake
file(READ ${INPUT} code)
string(REGEX REPLACE "(^|\n)export class ([A-Za-z_]+)" "\\1var \\2 = class \\2" code "${code}")
if(code MATCHES "(^|\n)(export|import) ")
    message(FATAL_ERROR "${INPUT}: only 'export class' can be turned into the legacy form")
endif()
file(WRITE ${OUTPUT} "${code}")
