// Kept apart from the encoders so that code which only encodes to memory does not pull in the
// file layer.
#include "image/image_decode.h"
#include "image/image_encode.h"
#include "file_helpers.h"
#include "win32_file.h"

#include <cstdio>
#include <string>

namespace plat {

bool ImageSaveFile(const char* winPath, uint32_t fileFormat, const uint32_t* pixels, int width, int height,
                   int pitch, bool withAlpha) {
    if (!winPath || !*winPath) return false;
    std::vector<uint8_t> bytes;
    bool encoded = fileFormat == kImageFilePng   ? PngEncode(pixels, width, height, pitch, withAlpha, &bytes)
                   : fileFormat == kImageFileJpg ? JpegEncode(pixels, width, height, pitch, 90, &bytes)
                                                 : false;
    if (!encoded) return false;
    const std::string target = HostPath(winPath);
    if (target.empty()) return false;
    const std::string temp = target + ".tmp";
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (fclose(f) == 0) && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0; // replaces an older file of that name
    if (!ok) remove(temp.c_str());
    ForgetFolderOf(target); // the folder's cached listing no longer holds
    return ok;
}

} // namespace plat
