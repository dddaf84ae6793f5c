# Writes a C++ source that holds a file's bytes (the window's icon), for a program to carry:
# the function declared in the program's header HEADER, in NAMESPACE, returns them.
#   cmake -DINPUT=icon.png -DOUTPUT=window_icon_png.cpp -DHEADER=frontends/window/icon_bytes.h
#         -DNAMESPACE=frontends -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
"// The window's icon as PNG bytes, written by the build from the drawn icon set.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

namespace {

const uint8_t icon_png[] = {
    ${bytes}
};

} // namespace

std::span<const uint8_t> window_icon_png() {
    return icon_png;
}

} // namespace ${NAMESPACE}
")
