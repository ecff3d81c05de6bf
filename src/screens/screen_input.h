// Start-screen state the window procedure touches.
#pragma once

// Set by a left double click, read and cleared by character selection.
extern int CharSelectDoubleClick;
// 1 while speech balloons are drawn framed.
int GetBalloonBoxMode();
