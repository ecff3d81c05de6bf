// The lists of effect data files the effect-data load reads.
#pragma once

constexpr int EFFECT_IMAGE_SET_FILES = 92;
constexpr int EFFECT_ANIMATION_FILES = 105;

extern const char* const EffectImageSetFiles[EFFECT_IMAGE_SET_FILES];
extern const char* const EffectAnimationFiles[EFFECT_ANIMATION_FILES];
