// Texture list, materials, lights and pipeline calls of the frame loop, until the engine has them.
#pragma once

struct IDirect3DTexture9;

void LockTextureList();
void UnlockTextureList();
IDirect3DTexture9* LoadImageTexture(const char* fileName);
int LoadPendingTextures();
void SetTextureLoadingOn(int on);
int CreateImageMaterials();
int FreeImageMaterials();
int SetFogAndClearColor(int r, int g, int b);
void SetProjection(float fieldOfView, int width, int height, float nearZ, float farZ);
void LoadRenderEffects();

// The one render pipeline, as far as the mode switches set it up.
class smPIPELINE {
  public:
    void SetMaterials();         // use the 2D image material set
    void SetupQueues(int shake); // queue sizes and the far-view switch from the Shake option
    void ApplyFogDistance(int level);
    int farView = 0;
    int fogDistance = 0;
    int clipFactorY = 860;
    int centreX = 0, centreY = 0;
    int width43 = 0;
};

extern smPIPELINE MainPipeline;

// Moves the mouse point into the 800x600 interface layout (1) and back (0).
void MapMouseToInterface(int toInterface);

// Adds an image to the 2D image material set; its index, or -1.
int RegisterImage(const char* file, const char* alphaFile, int twoSided, int sourceFlag, int scale,
                  int blendType);
