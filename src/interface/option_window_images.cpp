/*
 * Registers the ten image files in list order and keeps each index RegisterImage returns at the
 * same position as its file name, so the two arrays must stay equally long and in step.
 */
#include "interface/option_window_images.h"

#include "engine/materials.h"

namespace {
int OptionWindowImages[10];
const char* const kOptionWindowImageFiles[10] = {
    "image\\settings\\window.tga",   "image\\settings\\option.tga",    "image\\settings\\option_.tga",
    "image\\settings\\help_.tga",    "image\\settings\\save_.tga",     "image\\settings\\close_.tga",
    "image\\settings\\checkbox.tga", "image\\settings\\checkbox_.tga", "image\\zezovuro\\window.tga",
    "image\\zezovuro\\ok.tga",
};
} // namespace

void LoadOptionWindowImages() {
    for (int i = 0; i < 10; ++i)
        OptionWindowImages[i] = RegisterImage(kOptionWindowImageFiles[i], nullptr, 0, 0, 0, 1);
}
