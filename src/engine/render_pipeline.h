// The render pipeline, as far as the mode switches and the device layer set it up.
#pragma once

class smPIPELINE {
  public:
    void SetMaterials();         // use the 2D image material set
    void SetupQueues(int shake); // queue sizes and the far-view switch from the Shake option
    void ApplyFogDistance(int level);
    int farView = 0;
    int fogDistance = 0;
    int viewRangeLevel = 0;
    int clipFactorY = 860;
    int clipShiftX = 0;
    int centreX = 0, centreY = 0;
    int width43 = 0;
    int alphaTestRef = 60;      // the alpha reference set before faces are submitted
    int skipFaceFlags = 1024;   // material flags whose stage faces are skipped
    int restoreZWriteOnFlush = 0;
    // The guide map's viewport: a point inside its box maps to (p - offset) x divisor.
    float guideOffsetX = 0, guideOffsetY = 0;
    float guideDivisorX = 1, guideDivisorY = 1;
};

extern smPIPELINE MainPipeline;
