// Camera tracks: the ASE camera object read into position and rotation keys, the Euler-angle fit
// of every rotation key, the ".cam" cache and playback by ticks.
#include "engine/camera_track.h"

#include "base/logger.h"
#include "base/text_helpers.h"
#include "win32.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

smCAMERA_TRACK CameraTrack;

namespace {

constexpr int kCacheHeaderBytes = 16;
constexpr int kCacheBytesPerPosKey = sizeof(smCAMERA_POS_KEY);
// Each rotation key is stored in three parallel arrays, so its cost in the cache is the sum of the
// three structs. These are written as raw memory: a changed member or padding changes the file
// format, and the assertion below stops the build when the sum moves.
constexpr int kCacheBytesPerRotKey = sizeof(smCAMERA_ROT_KEY) + sizeof(smCAMERA_QUAT_KEY) + sizeof(smMAT32K);
static_assert(kCacheBytesPerRotKey == 120);

// Truncation toward zero that stays defined for values a text or cache file can make up: out of
// range saturates and NaN gives 0. Values in range truncate exactly as a cast does.
int TruncToInt(double v) {
    // This test has to come first: NaN fails both range comparisons and would otherwise reach the
    // cast, whose result is then undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

int AbsInt(int v) {
    return v < 0 ? -v : v;
}

// The word after the current one as a number; 0 when missing.
double NextNumber(const char*& p) {
    char word[64];
    p = ReadToken(word, p);
    return std::strtod(word, nullptr);
}

// The segment of the sorted key ticks that holds tick: the first i with key i <= tick < key i+1,
// or -1 when none does (before the first key, or a single key).
template <typename Key> int FindSegment(const Key* keys, int count, int tick) {
    // Segments are half open. With keys at 0, 160 and 320, tick 160 gives 1 and tick 320 gives -1.
    // Two keys on the same tick form an empty segment that is never returned, so callers can
    // divide by the tick difference.
    for (int i = 0; i + 1 < count; ++i)
        if (keys[i].tick <= tick && tick < keys[i + 1].tick) return i;
    return -1;
}

// Already in engine axes, in map units; Advance multiplies by 256 when it plays the key.
struct PosSample {
    int32_t tick;
    float x, y, z;
};
struct RotSample {
    int32_t tick;
    double q[4]; // axis x, y, z and angle (radians), turned into a quaternion in place
};

} // namespace

// Weighted sum of the differences of the 3x3 part, 0 for equal rotations. An error of 3 counts 3
// in m[0][0] but 2400 in m[2][2]. For entries within -32768..32768 the sum stays below 236
// million, well inside 32 bits.
int Mat32KDifference(const smMAT32K* a, const smMAT32K* b) {
    auto d = [&](int r, int c) { return AbsInt(a->m[r][c] - b->m[r][c]); };
    return d(0, 0) + 100 * (d(1, 0) + 2 * d(2, 0) + 3 * d(0, 1) + 4 * d(1, 1) + 5 * d(2, 1) + 6 * d(0, 2) +
                            7 * d(1, 2) + 8 * d(2, 2));
}

// Swaps rows as well as columns, which expresses the same rotation in engine axes and keeps
// products in their order: out[1][2] comes from in[2][1]. An entry of 0.5 becomes 16384. The
// translation row is dropped.
void Mat32KFromMatFSwapYZ(smMAT32K* out, const smMATF* in) {
    auto e = [&](int r, int c) { return TruncToInt(static_cast<double>(in->m[r][c]) * 32768.0); };
    const int rows[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const int r = rows[i];
        out->m[i][0] = e(r, 0);
        out->m[i][1] = e(r, 2);
        out->m[i][2] = e(r, 1);
        out->m[i][3] = 0;
    }
    out->m[3][0] = out->m[3][1] = out->m[3][2] = 0;
    out->m[3][3] = 32768;
}

smCAMERA_TRACK::smCAMERA_TRACK() {
    posKeys = nullptr;
    rotKeys = nullptr;
    quatKeys = nullptr;
    keyMatrices = nullptr;
    Init();
}

smCAMERA_TRACK::~smCAMERA_TRACK() {
    Release();
}

// Clears the pointers without freeing them, so a track that owns arrays must go through Release
// first.
void smCAMERA_TRACK::Init() {
    currentTick = 0;
    endTick = 0;
    position = {0, 0, 0};
    angles = {0, 0, 0};
    Mat32KIdentity(viewMatrix);
    posKeyCount = 0;
    rotKeyCount = 0;
    posKeys = nullptr;
    rotKeys = nullptr;
    quatKeys = nullptr;
    keyMatrices = nullptr;
    cutCount = 0;
    std::memset(cutStart, 0, sizeof cutStart);
    std::memset(cutEnd, 0, sizeof cutEnd);
}

// Frees the key arrays and nulls them, so it can be repeated and the destructor may follow. The
// counts and ticks keep their values; callers reset them, with Init or by hand.
void smCAMERA_TRACK::Release() {
    delete[] posKeys;
    delete[] rotKeys;
    delete[] quatKeys;
    delete[] keyMatrices;
    posKeys = nullptr;
    rotKeys = nullptr;
    quatKeys = nullptr;
    keyMatrices = nullptr;
}

// A length alone counts as loaded, as a scene may have a camera without any samples.
bool smCAMERA_TRACK::IsLoaded() const {
    return endTick != 0 || posKeys || rotKeys || quatKeys || keyMatrices;
}

// Frames become ticks here. A successful Load over a loaded track clears the cuts through Init, so
// they are added after it. Returns 0 when the table is full.
int smCAMERA_TRACK::AddCut(int startFrame, int endFrame) {
    if (cutCount >= kCameraTrackMaxCuts) return 0;
    cutStart[cutCount] = startFrame * kCameraTicksPerFrame;
    cutEnd[cutCount] = endFrame * kCameraTicksPerFrame;
    ++cutCount;
    return 1;
}

// Both ends are inclusive and the whole key segment must lie within one cut: for a cut of
// 800..1600, the segment 800..1600 is inside and 1500..1700 is not.
bool smCAMERA_TRACK::InCut(int tick0, int tick1) const {
    for (int c = 0; c < cutCount; ++c)
        if (cutStart[c] <= tick0 && tick1 <= cutEnd[c]) return true;
    return false;
}

// Grid search for the angles whose matrix comes nearest to target. The high pointers carry the
// upper bounds in and the best angles out. A key outside the track's range gives only the
// pointers; a valid one also stores the angles in rotKeys.
void smCAMERA_TRACK::FitAngles(int key, const smMAT32K* target, int lowX, int lowY, int lowZ, int step,
                               int* highX, int* highY, int* highZ) {
    // A step of 0 would never leave the loops below.
    if (step < 1) return;
    // The bounds are copied first because every improvement overwrites the values behind the
    // pointers while the loops still run.
    const int endX = *highX, endY = *highY, endZ = *highZ;
    bool first = true;
    int best = 0;
    smMAT32K rx, ry, rz, yx, candidate;
    for (int x = lowX; x <= endX; x += step) {
        // Pitches that look backwards are never fitted.
        if (x > 1024 && x < 3072) continue;
        Mat32KIdentity(rx);
        Mat32KRotX(rx, x);
        for (int y = lowY; y <= endY; y += step) {
            Mat32KIdentity(ry);
            Mat32KRotY(ry, y);
            // The product of y and x does not depend on z, so it is made once per pair. The order
            // y, x, z defines what the three angles mean; changing it invalidates the angles of
            // existing caches.
            Mat32KMultiply(yx, ry, rx);
            for (int z = lowZ; z <= endZ; z += step) {
                Mat32KIdentity(rz);
                Mat32KRotZ(rz, z);
                Mat32KMultiply(candidate, yx, rz);
                const int d = Mat32KDifference(target, &candidate);
                // The strict comparison keeps the first of equal candidates, which is the one with
                // the lowest x, then y, then z.
                if (first || d < best) {
                    first = false;
                    best = d;
                    *highX = x;
                    *highY = y;
                    *highZ = z;
                    if (key >= 0 && key < rotKeyCount) rotKeys[key] = {rotKeys[key].tick, x, y, z};
                }
            }
        }
    }
}

// Prefers a current cache; otherwise reads the scene in two scans, first up to the camera object
// for the length, then through its block for the samples. The samples become key arrays, the
// rotations are fitted and the result is cached. Returns 1 when a track is ready, 0 otherwise.
int smCAMERA_TRACK::Load(const char* aseFileName) {
    if (!aseFileName) return 0;
    if (const char* found = FindCurrentCacheFile(aseFileName, "cam", nullptr)) {
        const std::string cacheName = found;
        if (IsLoaded()) {
            Release();
            Init();
        }
        if (LoadCamFile(cacheName.c_str())) return 1;
        // A refused cache is rebuilt from the text below.
    }

    FILE* file = win_fopen(aseFileName, "rt");
    if (!file) return 0;
    char line[256];
    char word[256];
    char word2[256];
    int length = 0;
    for (;;) {
        if (!std::fgets(line, sizeof line, file)) {
            std::fclose(file);
            return 0;
        }
        const char* p = ReadToken(word, line);
        if (std::strcmp(word, "*SCENE_LASTFRAME") == 0) {
            ReadToken(word2, p);
            const long frames = std::strtol(word2, nullptr, 10);
            // Mend: a frame count whose ticks overflow 32 bits counts as no length.
            length = (frames > 0 && frames <= INT_MAX / kCameraTicksPerFrame)
                         ? static_cast<int>(frames) * kCameraTicksPerFrame
                         : 0;
        } else if (std::strcmp(word, "*CAMERAOBJECT") == 0) {
            // The first camera object is the one used; later ones are never reached.
            break;
        }
    }
    // The length must be stated before the camera object, since the first scan stops there. This
    // check precedes the release below, so a text refused here leaves a loaded track alone unless
    // a cache was tried first.
    if (length <= 0) {
        std::fclose(file);
        return 0;
    }

    if (IsLoaded()) {
        Release();
        Init();
    }
    smMATF base;
    MatFIdentity(base);
    std::vector<PosSample> pos;
    std::vector<RotSample> rot;
    pos.reserve(kCameraMaxPosSamples + 1);
    rot.reserve(kCameraMaxRotSamples + 1);
    bool droppedSamples = false;
    // The object's own opening brace was on the line already consumed, so counting starts at 0
    // inside the block. A nested block goes to 1 and back to 0; the brace that closes the object
    // makes it -1 and ends the scan.
    int depth = 0;
    for (;;) {
        if (!std::fgets(line, sizeof line, file)) {
            std::fclose(file);
            return 0;
        }
        const char* p = ReadToken(word, line);
        // The returned position is dropped on purpose: p stays in front of the second word, where
        // the number readers below begin.
        ReadToken(word2, p);
        if (std::strcmp(word, "{") == 0 || std::strcmp(word2, "{") == 0) ++depth;
        if (std::strcmp(word, "}") == 0 || std::strcmp(word2, "}") == 0) {
            if (--depth < 0) break;
        }
        // Takes exactly *TM_ROW0 to *TM_ROW2, the rotation part. Row 3 and longer names fail the
        // test, so base keeps a zero translation.
        if (std::strncmp(word, "*TM_ROW", 7) == 0 && word[7] >= '0' && word[7] <= '2' && word[8] == 0) {
            const int row = word[7] - '0';
            for (int c = 0; c < 3; ++c)
                base.m[row][c] = static_cast<float>(NextNumber(p));
        } else if (std::strcmp(word, "*CONTROL_ROT_SAMPLE") == 0) {
            // Surplus samples are skipped but the scan goes on to the closing brace. With the
            // closing key added later the count is at most the limit plus one, which is the bound
            // LoadCamFile accepts.
            if (static_cast<int>(rot.size()) >= kCameraMaxRotSamples) {
                droppedSamples = true;
                continue;
            }
            RotSample s;
            s.tick = TruncToInt(NextNumber(p));
            for (double& v : s.q)
                v = NextNumber(p);
            rot.push_back(s);
        } else if (std::strcmp(word, "*CONTROL_POS_SAMPLE") == 0) {
            if (static_cast<int>(pos.size()) >= kCameraMaxPosSamples) {
                droppedSamples = true;
                continue;
            }
            PosSample s;
            s.tick = TruncToInt(NextNumber(p));
            s.x = static_cast<float>(NextNumber(p));
            // The text order is x, y, z, so the second number goes to z and the third to y: "10 20
            // 30" gives x 10, z 20, y 30. Rotations stay in text axes until their matrices are
            // converted.
            s.z = static_cast<float>(NextNumber(p));
            s.y = static_cast<float>(NextNumber(p));
            pos.push_back(s);
        }
    }
    std::fclose(file);
    if (droppedSamples)
        Logger::Instance()->Log(LOG_ERROR, "Camera track %s: more samples than %d; the rest is ignored",
                                aseFileName, kCameraMaxPosSamples);

    endTick = length;
    // The track holds its last pose until the scene ends.
    if (!pos.empty() && pos.back().tick < endTick) {
        PosSample closing = pos.back();
        closing.tick = endTick;
        pos.push_back(closing);
    }
    if (!rot.empty() && rot.back().tick < endTick) {
        RotSample closing = rot.back();
        closing.tick = endTick;
        rot.push_back(closing);
    }

    posKeyCount = static_cast<int32_t>(pos.size());
    if (posKeyCount > 0) {
        posKeys = new smCAMERA_POS_KEY[posKeyCount];
        for (int i = 0; i < posKeyCount; ++i)
            posKeys[i] = {pos[i].tick, pos[i].x, pos[i].y, pos[i].z};
    }
    rotKeyCount = static_cast<int32_t>(rot.size());
    if (rotKeyCount > 0) {
        rotKeys = new smCAMERA_ROT_KEY[rotKeyCount];
        quatKeys = new smCAMERA_QUAT_KEY[rotKeyCount];
        keyMatrices = new smMAT32K[rotKeyCount];
        for (int i = 0; i < rotKeyCount; ++i) {
            QuatFromAxisAngleD(rot[i].q);
            // The tick has to be in place before the fit, because FitAngles copies it back when it
            // stores angles.
            rotKeys[i] = {rot[i].tick, 0, 0, 0};
            quatKeys[i] = {rot[i].tick, 0, rot[i].q[0], rot[i].q[1], rot[i].q[2], rot[i].q[3]};
        }

        // The samples are relative turns: their running product, seen from the node's base
        // orientation, is the camera's absolute rotation at each key.
        smMATF inverseBase;
        MatFInverse(inverseBase, base);
        // The product runs in double and is only copied to float and fixed point for each key, so
        // the coarser rounding of one key does not carry into the next.
        smMATD product, turn;
        MatDIdentity(product);
        for (int i = 0; i < rotKeyCount; ++i) {
            const double q[4] = {quatKeys[i].x, quatKeys[i].y, quatKeys[i].z, quatKeys[i].w};
            MatDFromQuat(turn, q);
            MatDMultiply(product, product, turn);
            smMATF absolute, seen;
            MatFFromMatD(absolute, product);
            MatFMultiply(seen, inverseBase, absolute);
            Mat32KFromMatFSwapYZ(&keyMatrices[i], &seen);
        }

        // Coarse to fine: the first pass covers the full turn in steps of 128, each later one only
        // the best angle and one smaller step to either side. A best x of 512 is followed by 392,
        // 512 and 632 with step 120. That is at most 27 candidates per pass instead of the whole
        // grid.
        for (int i = 0; i < rotKeyCount; ++i) {
            int lowX = 0, lowY = 0, lowZ = 0;
            int highX = 4096, highY = 4096, highZ = 4096;
            int step = 128;
            int decrement = 8;
            for (;;) {
                FitAngles(i, &keyMatrices[i], lowX, lowY, lowZ, step, &highX, &highY, &highZ);
                step -= decrement;
                if (step < 1) break;
                const int bestX = highX, bestY = highY, bestZ = highZ;
                lowX = bestX - step > 0 ? bestX - step : 0;
                lowY = bestY - step > 0 ? bestY - step : 0;
                lowZ = bestZ - step > 0 ? bestZ - step : 0;
                highX = bestX + step < 4096 ? bestX + step : 4096;
                highY = bestY + step < 4096 ? bestY + step : 4096;
                highZ = bestZ + step < 4096 ? bestZ + step : 4096;
                // Steps shrink by 8 from 128 down to 8, then by 1, so the last pass tries single
                // angle units.
                if (step < 11) decrement = 1;
            }
            // The search range includes 4096, which is the same heading as 0 and is folded back
            // here.
            rotKeys[i].x &= ANGLE_MASK;
            rotKeys[i].y &= ANGLE_MASK;
            rotKeys[i].z &= ANGLE_MASK;
        }
    }

    // A cache that cannot be written only costs the fit at the next start.
    // Mend: a name too long for the cache name would be cut into some other file's name and
    // overwrite that file: no cache then.
    const char* dot = std::strrchr(aseFileName, '.');
    // Length up to and including the dot, or with room for one when the name has none. "cam1.ase"
    // keeps 5, so an uncut "cam1.cam" must be 5 + 3 = 8 long.
    const size_t kept = dot ? static_cast<size_t>(dot - aseFileName) + 1 : std::strlen(aseFileName) + 1;
    const char* cacheName = ReplaceFileExt(aseFileName, "cam");
    if (std::strlen(cacheName) == kept + 3) SaveCamFile(cacheName);
    return 1;
}

// Once the file opens, the old keys are released, so a refused cache leaves no keys behind. New
// arrays stay local until every read has succeeded and only then pass to the track.
int smCAMERA_TRACK::LoadCamFile(const char* fileName) {
    if (!fileName) return 0;
    FILE* file = win_fopen(fileName, "rb");
    if (!file) return 0;
    Release();
    posKeyCount = rotKeyCount = 0;

    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    int32_t header[4] = {};
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        Logger::Instance()->Log(LOG_ERROR, "Camera track cache %s: cannot be read", fileName);
        return 0;
    }
    if (size < kCacheHeaderBytes || std::fread(header, 1, sizeof header, file) != sizeof header) {
        std::fclose(file);
        Logger::Instance()->Log(LOG_ERROR, "Camera track cache %s: truncated header (%ld bytes)", fileName,
                                size);
        return 0;
    }
    // Header order is current tick, end tick, position keys, rotation keys, as SaveCamFile writes
    // it.
    const int32_t np = header[2], nr = header[3];
    // Mend: the counts size every array; taken on trust, a damaged cache would allocate or read
    // past what the file holds. A cache whose counts do not match its length is refused.
    if (np < 0 || np > kCameraMaxPosSamples + 1 || nr < 0 || nr > kCameraMaxRotSamples + 1) {
        std::fclose(file);
        Logger::Instance()->Log(LOG_ERROR, "Camera track cache %s: bad key counts %d, %d", fileName, np, nr);
        return 0;
    }
    // For example, no position keys and 2 rotation keys need 16 + 240 = 256 bytes. One byte more
    // or less refuses the file.
    const long expected = kCacheHeaderBytes + static_cast<long>(np) * kCacheBytesPerPosKey +
                          static_cast<long>(nr) * kCacheBytesPerRotKey;
    if (size != expected) {
        std::fclose(file);
        Logger::Instance()->Log(LOG_ERROR,
                                "Camera track cache %s: %ld bytes where the counts %d, %d need %ld", fileName,
                                size, np, nr, expected);
        return 0;
    }

    smCAMERA_POS_KEY* pos = np > 0 ? new smCAMERA_POS_KEY[np] : nullptr;
    smCAMERA_ROT_KEY* rot = nr > 0 ? new smCAMERA_ROT_KEY[nr] : nullptr;
    smCAMERA_QUAT_KEY* quat = nr > 0 ? new smCAMERA_QUAT_KEY[nr] : nullptr;
    smMAT32K* matrices = nr > 0 ? new smMAT32K[nr] : nullptr;
    // An empty array counts as read, so a null pointer is never handed to fread.
    auto readAll = [file](void* to, size_t size, int count) {
        return count == 0 || std::fread(to, size, count, file) == static_cast<size_t>(count);
    };
    bool ok = readAll(pos, sizeof(smCAMERA_POS_KEY), np);
    ok = ok && readAll(rot, sizeof(smCAMERA_ROT_KEY), nr);
    ok = ok && readAll(quat, sizeof(smCAMERA_QUAT_KEY), nr);
    ok = ok && readAll(matrices, sizeof(smMAT32K), nr);
    std::fclose(file);
    if (!ok) {
        delete[] pos;
        delete[] rot;
        delete[] quat;
        delete[] matrices;
        Logger::Instance()->Log(LOG_ERROR, "Camera track cache %s: cannot be read", fileName);
        return 0;
    }
    posKeys = pos;
    rotKeys = rot;
    quatKeys = quat;
    keyMatrices = matrices;
    currentTick = header[0];
    endTick = header[1];
    posKeyCount = np;
    rotKeyCount = nr;
    return 1;
}

// Gathers the whole file in memory and writes it in one go. The arrays are raw structs in the
// order LoadCamFile reads them: positions, angles, quaternions, matrices.
int smCAMERA_TRACK::SaveCamFile(const char* fileName) {
    if (!fileName) return 0;
    std::vector<unsigned char> data;
    const int32_t header[4] = {currentTick, endTick, posKeyCount, rotKeyCount};
    auto put = [&](const void* bytes, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), b, b + n);
    };
    put(header, sizeof header);
    if (posKeyCount > 0 && posKeys) put(posKeys, posKeyCount * sizeof(smCAMERA_POS_KEY));
    if (rotKeyCount > 0 && rotKeys && quatKeys && keyMatrices) {
        put(rotKeys, rotKeyCount * sizeof(smCAMERA_ROT_KEY));
        put(quatKeys, rotKeyCount * sizeof(smCAMERA_QUAT_KEY));
        put(keyMatrices, rotKeyCount * sizeof(smMAT32K));
    }

    FILE* file = win_fopen(fileName, "wb");
    if (!file) return 0;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // Closing flushes buffered data and can be the first step to report a full disk, so its result
    // counts too. It stands before ok in the expression so that the file is closed even after a
    // failed write.
    ok = (std::fclose(file) == 0) && ok;
    // A cache cut short is refused by its length when read, and rebuilt from the scene.
    if (!ok) {
        Logger::Instance()->Log(LOG_ERROR, "Camera track cache %s: cannot be written", fileName);
        return 0;
    }
    return 1;
}

// Moves the clock and computes the pose for the new tick. Returns 0 at the end, 2 from the finale
// tick on and 1 before it.
int smCAMERA_TRACK::Advance(int ticks) {
    currentTick += ticks;
    if (currentTick >= endTick) {
        // The clock is held on the last tick and the pose of the previous call remains: with an
        // end of 1000, 990 plus 20 becomes 999.
        currentTick = endTick - 1;
        return 0;
    }

    if (posKeyCount <= 0 || !posKeys) {
        position = {0, 0, 0};
    } else if (int i = FindSegment(posKeys, posKeyCount, currentTick); i >= 0) {
        const smCAMERA_POS_KEY& k0 = posKeys[i];
        const smCAMERA_POS_KEY& k1 = posKeys[i + 1];
        if (InCut(k0.tick, k1.tick)) {
            // Within a cut the camera stands at the segment's end key from the start, so the jump
            // between shots is not drawn as a flight.
            position = {TruncToInt(k1.x * 256.0), TruncToInt(k1.y * 256.0), TruncToInt(k1.z * 256.0)};
        } else {
            const float t = static_cast<float>(currentTick - k0.tick) / static_cast<float>(k1.tick - k0.tick);
            // Interpolated in whole map units.
            auto lerp = [&](float a, float b) { return TruncToInt(TruncToInt((b - a) * t + a) * 256.0); };
            // The fraction is dropped before scaling: from 10 to 20 at t 0.37 gives 13.7, then 13,
            // then 3328. Interpolated positions therefore move in steps of 256.
            position = {lerp(k0.x, k1.x), lerp(k0.y, k1.y), lerp(k0.z, k1.z)};
        }
    }

    if (rotKeyCount <= 0 || !rotKeys) {
        Mat32KIdentity(viewMatrix);
    } else if (int i = FindSegment(rotKeys, rotKeyCount, currentTick); i >= 0) {
        const smCAMERA_ROT_KEY& k0 = rotKeys[i];
        const smCAMERA_ROT_KEY& k1 = rotKeys[i + 1];
        if (InCut(k0.tick, k1.tick)) {
            angles = {k1.x & ANGLE_MASK, k1.y & ANGLE_MASK, k1.z & ANGLE_MASK};
            Mat32KInverse(viewMatrix, keyMatrices[i + 1]);
        } else {
            const float t = static_cast<float>(currentTick - k0.tick) / static_cast<float>(k1.tick - k0.tick);
            // Interpolates one angle. From 0 to 4000 the turn is -96 rather than +4000; halfway
            // that is -48, which the mask turns into 4048.
            auto turn = [&](int a0, int a1) {
                int delta = a1 - a0;
                // Across north the short way round: 4000 -> 0 turns +96, not -4000.
                if ((a0 == 0) != (a1 == 0) && AbsInt(a0 - a1) > 1024) delta = a0 == 0 ? a1 - 4096 : 4096 - a0;
                return (TruncToInt(static_cast<float>(delta) * t) + a0) & ANGLE_MASK;
            };
            // The angles come from the fitted keys, while the view matrix below is built
            // separately from the key matrices and quaternions.
            angles = {turn(k0.x, k1.x), turn(k0.y, k1.y), turn(k0.z, k1.z)};

            const float zero[4] = {0, 0, 0, 0};
            const smCAMERA_QUAT_KEY& qk = quatKeys[i + 1];
            const float toward[4] = {static_cast<float>(qk.x), static_cast<float>(qk.y),
                                     static_cast<float>(qk.z), static_cast<float>(qk.w)};
            float q[4];
            QuatSlerp(&q[0], &q[1], &q[2], &q[3], zero, toward, t);
            smMATF turnF;
            MatFFromQuat(turnF, q);
            smMAT32K turnK, absolute;
            Mat32KFromMatFSwapYZ(&turnK, &turnF);
            // Each sample turns relative to the key before it, so the partial turn is multiplied
            // onto key i's matrix, in the same order as Load's running product.
            Mat32KMultiply(absolute, keyMatrices[i], turnK);
            // The keys hold the camera's own rotation; the view needs its inverse.
            Mat32KInverse(viewMatrix, absolute);
        }
    }

    return currentTick >= kCameraTrackFinaleTick ? 2 : 1;
}
