// PLACEHOLDER: the darkness level waits for the sky and weather; it stays 0.
int DarknessLevel = 0;
// PLACEHOLDER: the drawn camera pitch waits for the game camera; it stays 0.
int CameraPitchDrawn = 0;
