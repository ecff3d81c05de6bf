#include "skills/hard_training.h"

// PLACEHOLDER: waits for the Hard Training skill; the values stay as they are.
int HardTrainingStrength(int value) {
    return value;
}
int HardTrainingSpirit(int value) {
    return value;
}
int HardTrainingAgility(int value) {
    return value;
}
