// The screen projection of the render pipeline.
#pragma once

void SetProjection(float fieldOfView, int width, int height, float nearZ, float farZ);
