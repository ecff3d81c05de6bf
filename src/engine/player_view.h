// The player as the engine's sky and screen effects see him. The player unit, his motion and his
// field belong to the units and the world above the engine: they set these readers where they
// keep that state (units/unit_record.cpp, world/field_table.cpp). Unset, a reader reads no player,
// alive, on no field.
#pragma once

// Where the player stands (map units x 256) and which way he faces.
struct smPLAYER_POSE {
    int x, y, z;
    int angleY;
};

struct sPLAYER_VIEW_READERS {
    int (*pose)(smPLAYER_POSE* pose); // 1 and the pose; 0 when there is no player
    int (*liesDead)();                // 1 while the player lies dead
    int (*fieldType)();               // the type of the player's field, 0 none
    int (*fieldNumber)();             // its number, -1 none
};
extern sPLAYER_VIEW_READERS PlayerViewReaders;

// The readers' answers, the defaults above where one is unset.
int ReadPlayerPose(smPLAYER_POSE* pose);
int ReadPlayerDead();
int ReadPlayerFieldType();
int ReadPlayerFieldNumber();
