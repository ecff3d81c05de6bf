#include "engine/projection.h"

// PLACEHOLDER: waits for the pipeline's projection.
void SetProjection(float, int, int, float, float) {}
