#include "engine/render_pipeline.h"

// PLACEHOLDER: waits for the render pipeline.
smPIPELINE MainPipeline;
// PLACEHOLDER: waits for the render pipeline's materials.
void smPIPELINE::SetMaterials() {}
// PLACEHOLDER: waits for the render pipeline's queues.
void smPIPELINE::SetupQueues(int shake) {
    farView = shake ? 1 : 0;
}
// PLACEHOLDER: waits for the pipeline's view ranges.
void smPIPELINE::ApplyFogDistance(int level) {
    fogDistance = level;
}
