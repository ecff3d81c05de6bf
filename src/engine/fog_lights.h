// Fog and the clear colour.
#pragma once

int SetFogAndClearColor(int r, int g, int b);
