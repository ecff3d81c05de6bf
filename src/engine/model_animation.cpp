// Mesh animation: key searches, the three interpolations, the per-mesh local and world matrices,
// and the model-level animation with its frame/angle cache and borrowed poses.
#include <cmath>

#include "engine/model.h"

const int32_t* ModelRotationOrder = nullptr;

namespace {

// The range of one track that covers frame f, or none.
// Mend: a range whose keys do not lie inside the mesh's key array read past it; it counts as
// having no keys.
const smKEY_RANGE* FindRange(const smKEY_RANGE* table, int rangeCount, int keyCount, int f) {
    if (rangeCount > MESH_KEY_RANGE_MAX) rangeCount = MESH_KEY_RANGE_MAX;
    for (int k = 0; k < rangeCount; ++k) {
        const smKEY_RANGE& r = table[k];
        if (r.keyCount <= 0 || r.firstKey < 0 || r.keyCount > keyCount - r.firstKey) continue;
        if (r.startFrame <= f && f < r.endFrame) return &r;
    }
    return nullptr;
}

// The index i with key[i].frame <= f < key[i+1].frame, or -1 when f lies before the first key, at
// or after the last one, or there is no pair of keys. Never reads past the last key.
template <typename Key> int KeySearch(const Key* keys, int count, int f) {
    if (!keys || count < 2 || keys[0].frame > f) return -1;
    for (int i = 0; i + 1 < count; ++i)
        if (keys[i].frame <= f && f < keys[i + 1].frame) return i;
    return -1;
}

// Whether a track of `count` keys animates frame f: it has keys and f lies before its last key.
// At or after the last key (and so also for a single key at or before f) the track takes its rest
// value. Mend: in a key range the search read past the range's last key into the next file's
// keys or past the array; the range's track takes its rest value there as plain keys do.
template <typename Key> bool TrackCovers(const Key* keys, int count, int f) {
    return keys && count > 0 && f < keys[count - 1].frame;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Key ranges

int smMESH::FindRotationRange(int frame) const {
    const smKEY_RANGE* r = FindRange(rotationRanges, keyRangeCount, rotationKeyCount, frame);
    return r ? r->firstKey : -1;
}

int smMESH::FindPositionRange(int frame) const {
    const smKEY_RANGE* r = FindRange(positionRanges, keyRangeCount, positionKeyCount, frame);
    return r ? r->firstKey : -1;
}

int smMESH::FindScaleRange(int frame) const {
    const smKEY_RANGE* r = FindRange(scaleRanges, keyRangeCount, scaleKeyCount, frame);
    return r ? r->firstKey : -1;
}

// ---------------------------------------------------------------------------------------------
// Interpolation. Each returns the frame of the key before f, or -1 when it wrote nothing (f before
// the first key, or no next key).

int smMESH::InterpolateRotation(smMATF& out, const smMATF* keyMatrices, const smROT_KEY* keys, int keyCount,
                                int f, const int* window) const {
    const int i = KeySearch(keys, keyCount, f);
    if (i < 0 || !keyMatrices) return -1;
    const smROT_KEY& next = keys[i + 1];
    // Inside a motion the pose holds at a key whose successor belongs to frames past the motion.
    if (window && next.frame > window[1]) {
        out = keyMatrices[i];
        return keys[i].frame;
    }
    const float t = float(f - keys[i].frame) / float(next.frame - keys[i].frame);
    // Scaling the quaternion without normalising eases the step in and out: the result is
    // (1 - s^2) I + s^2 R(q) with s = sin(t pi / 2).
    const float s = std::sin(t * 1.5707963f);
    const float q[4] = {next.x * s, next.y * s, next.z * s, next.w * s};
    smMATF step;
    MatFFromQuat(step, q);
    MatFMultiply(out, step, keyMatrices[i]);
    return keys[i].frame;
}

int smMESH::InterpolatePosition(float* x, float* y, float* z, const smPOS_KEY* keys, int keyCount,
                                int f) const {
    const int i = KeySearch(keys, keyCount, f);
    if (i < 0) return -1;
    const smPOS_KEY& a = keys[i];
    const smPOS_KEY& b = keys[i + 1];
    const float t = float(f - a.frame) / float(b.frame - a.frame);
    *x = a.x + (b.x - a.x) * t;
    *y = a.y + (b.y - a.y) * t;
    *z = a.z + (b.z - a.z) * t;
    return a.frame;
}

int smMESH::InterpolateScale(int* x, int* y, int* z, const smSCALE_KEY* keys, int keyCount, int f) const {
    const int i = KeySearch(keys, keyCount, f);
    if (i < 0) return -1;
    const smSCALE_KEY& a = keys[i];
    const smSCALE_KEY& b = keys[i + 1];
    const int tf = ((f - a.frame) * 256) / (b.frame - a.frame);
    *x = a.x + (((b.x - a.x) * tf) >> 8);
    *y = a.y + (((b.y - a.y) * tf) >> 8);
    *z = a.z + (((b.z - a.z) * tf) >> 8);
    return a.frame;
}

// ---------------------------------------------------------------------------------------------
// One mesh

namespace {

// The local transform of a mesh at frame f (relative to its parent). restIsIdentity: the local
// pose of a pose model, where a mesh without animation at f stays where its parent is.
void LocalTransform(const smMESH& m, smMATF& F, int f, const int* window, bool restIsIdentity) {
    MatFIdentity(F);
    const bool hasRot = m.rotationKeys && m.rotationKeyMatrices && m.rotationKeyCount > 0;
    const bool hasPos = m.positionKeys && m.positionKeyCount > 0;
    const bool hasScale = m.scaleKeys && m.scaleKeyCount > 0;
    const int c = m.keyRangeCount;

    // Per track: the keys to use at f, or none (the track's rest value).
    const smROT_KEY* rotKeys = nullptr;
    const smMATF* rotMatrices = nullptr;
    const smPOS_KEY* posKeys = nullptr;
    const smSCALE_KEY* scaleKeys = nullptr;
    int rotCount = 0, posCount = 0, scaleCount = 0;

    if (c > 0) {
        const smKEY_RANGE* r = FindRange(m.rotationRanges, c, m.rotationKeyCount, f);
        const smKEY_RANGE* p = FindRange(m.positionRanges, c, m.positionKeyCount, f);
        const smKEY_RANGE* s = FindRange(m.scaleRanges, c, m.scaleKeyCount, f);
        if (!r && !p && !s) {
            if (restIsIdentity) return;
            smMAT256 rest = m.nodeMatrix;
            if (m.parent) Mat256Multiply(rest, m.nodeMatrix, m.parent->inverseNodeMatrix);
            MatFFromMat256(F, rest);
            return;
        }
        if (hasRot && r) {
            rotKeys = m.rotationKeys + r->firstKey;
            rotMatrices = m.rotationKeyMatrices + r->firstKey;
            rotCount = r->keyCount;
        }
        if (hasPos && p) {
            posKeys = m.positionKeys + p->firstKey;
            posCount = p->keyCount;
        }
        if (hasScale && s) {
            scaleKeys = m.scaleKeys + s->firstKey;
            scaleCount = s->keyCount;
        }
    } else {
        if (!hasRot && !hasPos && !hasScale) {
            if (restIsIdentity) return;
            smMAT256 rest = m.nodeMatrix;
            if (m.parent) Mat256Multiply(rest, m.nodeMatrix, m.parent->inverseNodeMatrix);
            MatFFromMat256(F, rest);
            return;
        }
        if (hasRot) {
            rotKeys = m.rotationKeys;
            rotMatrices = m.rotationKeyMatrices;
            rotCount = m.rotationKeyCount;
        }
        if (hasPos) {
            posKeys = m.positionKeys;
            posCount = m.positionKeyCount;
        }
        if (hasScale) {
            scaleKeys = m.scaleKeys;
            scaleCount = m.scaleKeyCount;
        }
    }

    // Rotation: before the first key it stays the identity.
    if (TrackCovers(rotKeys, rotCount, f))
        m.InterpolateRotation(F, rotMatrices, rotKeys, rotCount, f, window);
    else
        MatFFromMat256(F, m.baseRotation);

    if (TrackCovers(scaleKeys, scaleCount, f)) {
        smMAT256 S;
        Mat256Identity(S);
        m.InterpolateScale(&S.m[0][0], &S.m[1][1], &S.m[2][2], scaleKeys, scaleCount, f);
        smMATF SF;
        MatFFromMat256(SF, S);
        MatFMultiply(F, F, SF);
    }

    float x = 0, y = 0, z = 0;
    if (TrackCovers(posKeys, posCount, f)) {
        m.InterpolatePosition(&x, &y, &z, posKeys, posCount, f);
    } else {
        x = float(m.nodeTranslation[0]) * (1.0f / 256.0f);
        y = float(m.nodeTranslation[1]) * (1.0f / 256.0f);
        z = float(m.nodeTranslation[2]) * (1.0f / 256.0f);
    }
    F.m[3][0] = x;
    F.m[3][1] = y;
    F.m[3][2] = z;
}

// The world and angle-rotation matrices from the animated matrix and the model's angles. The
// model's z is the engine's vertical axis, so the heading (ay) turns about z and the roll (az)
// about y.
void ApplyAngles(smMESH& m, int ax, int ay, int az) {
    smMAT256 animated;
    Mat256FromMatF(animated, m.animatedMatrix);
    if (ax == 0 && ay == 0 && az == 0) {
        Mat256Identity(m.angleRotation);
        m.worldMatrix = animated;
        return;
    }
    smMAT256 rx, rz, ry, rot;
    Mat256Identity(rx);
    Mat256Identity(rz);
    Mat256Identity(ry);
    Mat256RotX(rx, ax & ANGLE_MASK);
    Mat256RotZ(rz, ay & ANGLE_MASK);
    Mat256RotY(ry, az & ANGLE_MASK);
    if (ModelRotationOrder && *ModelRotationOrder) {
        Mat256Multiply(rot, rz, rx);
        Mat256Multiply(rot, rot, ry);
    } else {
        Mat256Multiply(rot, ry, rx);
        Mat256Multiply(rot, rot, rz);
    }
    m.angleRotation = rot;
    Mat256Multiply(m.worldMatrix, animated, rot);
}

void ChainToParent(smMESH& m, const smMATF& F) {
    if (m.parent)
        MatFMultiply(m.animatedMatrix, F, m.parent->animatedMatrix);
    else
        m.animatedMatrix = F;
}

} // namespace

int smMESH::AnimateFrame(int frame, int ax, int ay, int az, const int* window) {
    smMATF F;
    LocalTransform(*this, F, frame, window, false);
    ChainToParent(*this, F);
    ApplyAngles(*this, ax, ay, az);
    return 1;
}

int smMESH::AnimateFrameWithPose(int frame, int ax, int ay, int az, smMODEL* pose, const int* window) {
    smMATF F;
    smMESH* borrowed = pose ? pose->FindMesh(name) : nullptr;
    if (borrowed)
        F = borrowed->animatedMatrix;
    else
        LocalTransform(*this, F, frame, window, false);
    ChainToParent(*this, F);
    ApplyAngles(*this, ax, ay, az);
    return 1;
}

int smMESH::AnimateLocalPose(int frame) {
    LocalTransform(*this, animatedMatrix, frame, nullptr, true);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// A model

namespace {

template <typename Fn> void ForEachInDrawOrder(smMODEL& model, Fn fn) {
    for (int i = 0; i < model.meshCount; ++i) {
        const int index = model.drawOrder[i];
        if (index < model.meshCount && model.meshes[index]) fn(*model.meshes[index]);
    }
}

} // namespace

int smMODEL::AnimateFrame(int frame, int ax, int ay, int az, const int* window) {
    if (frame == cachedFrame && ax == cachedAngleX && ay == cachedAngleY && az == cachedAngleZ) return 1;
    cachedFrame = frame;
    cachedAngleX = ax;
    cachedAngleY = ay;
    cachedAngleZ = az;
    ForEachInDrawOrder(*this, [&](smMESH& m) { m.AnimateFrame(frame, ax, ay, az, window); });
    return 1;
}

int smMODEL::AnimateFrameWithPose(int frame, int ax, int ay, int az, smMODEL* pose, const int* window) {
    if (frame == cachedFrame && ax == cachedAngleX && ay == cachedAngleY && az == cachedAngleZ) return 1;
    cachedFrame = frame;
    cachedAngleX = ax;
    cachedAngleY = ay;
    cachedAngleZ = az;
    ForEachInDrawOrder(*this, [&](smMESH& m) { m.AnimateFrameWithPose(frame, ax, ay, az, pose, window); });
    return 1;
}

int smMODEL::AnimateLocalPose(int frame) {
    if (frame == cachedFrame) return 1;
    cachedFrame = frame;
    ForEachInDrawOrder(*this, [&](smMESH& m) { m.AnimateLocalPose(frame); });
    return 1;
}

int smMODEL::AnimateForDraw(int frame, const int* window) {
    if (frame < 0) return 0;
    if (!skeleton) {
        AnimateFrame(frame, angles.x, angles.y, angles.z, window);
        return 1;
    }
    // The cache sits in the skeleton: models sharing it at one frame and angles animate it once.
    skeleton->AnimateFrame(frame, angles.x, angles.y, angles.z, window);
    for (int i = 0; i < meshCount; ++i) {
        smMESH* m = meshes[i];
        if (m && m->parent) m->worldMatrix = m->parent->worldMatrix;
    }
    return 1;
}

int smMODEL::AnimateWithPose(int frame, smMODEL* pose, const int* window) {
    if (frame < 0 || !pose || pose->currentFrame < 0) return 0;
    pose->AnimateLocalPose(pose->currentFrame);
    smMODEL* target = skeleton ? skeleton : this;
    target->AnimateFrameWithPose(frame, angles.x, angles.y, angles.z, pose, window);
    return 1;
}
