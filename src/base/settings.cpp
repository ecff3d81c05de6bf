/*
 * Static storage starts the options, flags and list states at zero, so lists begin closed.
 */
#include "base/settings.h"

int32_t SettingsWindow::Images[SETTINGS_IMAGE_COUNT];
SettingOption SettingsWindow::Options[SET_COUNT];
bool SettingsWindow::IsOpen;
int32_t SettingsWindow::CurrentTab;

int CameraInverted;

uint8_t SettingsListOpen[SETTINGS_LIST_COUNT];
