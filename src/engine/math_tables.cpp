// The sine and cosine tables every rotation reads.
#include "engine/engine_math.h"

#include <cmath>

int SinTable[SIN_TABLE_SIZE];
int CosTable[SIN_TABLE_SIZE];
int SinTable32K[SIN_TABLE_SIZE];
int CosTable32K[SIN_TABLE_SIZE];
double SinTableD[SIN_TABLE_SIZE];
double CosTableD[SIN_TABLE_SIZE];

void InitSinCosTables() {
    // The angle is formed in single precision on purpose: pi rounded to float lies just above pi,
    // which keeps the integer tables at 65535 (32767) at the quarter turns, and every stored
    // figure of the game's data was made with exactly these entries.
    const float pi = (float)M_PI;
    const float step = 1.0f / 2048.0f;
    for (int i = 0; i < SIN_TABLE_SIZE; ++i) {
        const float scaled = (float)i * pi;
        const float a = scaled * step;
        const double s = std::sin((double)a);
        const double c = std::cos((double)a);
        SinTableD[i] = s;
        CosTableD[i] = c;
        SinTable[i] = (int)(s * 65536.0);
        CosTable[i] = (int)(c * 65536.0);
        SinTable32K[i] = (int)(s * 32768.0);
        CosTable32K[i] = (int)(c * 32768.0);
    }
}
