// The list of particle-script files the effect-data load reads.
#pragma once

constexpr int PARTICLE_SCRIPT_FILE_COUNT = 507;
extern const char* const ParticleScriptFiles[PARTICLE_SCRIPT_FILE_COUNT];
