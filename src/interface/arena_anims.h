// The arena's screen animations the server's arena events start.
#pragma once

// Starts arena animation number index.
int StartZezovuroAnim(int index);
