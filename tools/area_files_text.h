// The sample fields' spawn-point and non-player character files, GameServer\Field\<stage>.spp and
// .spc, written from their text description (gameserver/field/area_files.txt) through the server's
// own writers. Used by tools/make_area_files and by the tests that load the sample fields.
#pragma once

#include "net/message_codes.h"
#include "server/world/server_world.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "text_records.h"

// Writes the files into the game folder (which becomes the current directory); the tool's exit
// status: 0 when every file was written.
inline int MakeAreaFiles(const char* gameFolder) {
    // Holds one area per stage, made when a record first names it, so a stage's lines may be
    // scattered through the text. The map later hands the stages out in name order.
    std::map<std::string, std::unique_ptr<ServerArea>> areas;
    auto areaOf = [&](const std::string& stage) -> ServerArea& {
        std::unique_ptr<ServerArea>& a = areas[stage];
        if (!a) {
            a = std::make_unique<ServerArea>();
            ClearArea(a.get());
        }
        return *a;
    };
    // Runs on across all stages, so no two characters in one run share an id; the ids follow the
    // order of the npc records in the text.
    int nextKey = 1;
    std::filesystem::path folder;
    char* argv[2] = {const_cast<char*>("make_area_files"), const_cast<char*>(gameFolder)};
    const int status = ReadTextRecords(
        2, argv, "make_area_files", "gameserver/field", "area_files.txt", &folder,
        [&](std::istringstream& fields) {
            std::string kind, stage;
            fields >> kind >> stage;
            if (!fields) return false;
            ServerArea& area = areaOf(stage);
            if (kind == "spawn") {
                int x = 0, z = 0;
                fields >> x >> z;
                if (!fields) return false;
                // Takes the first slot whose value is 0 and marks it with 1. With no slot left the
                // record is refused, not dropped silently.
                for (AreaSpawnPoint& p : area.spawnPoints)
                    if (!p.value) {
                        p = {1, x, z};
                        return true;
                    }
                return false;
            }
            if (kind != "npc") return false;
            int x = 0, y = 0, z = 0, heading = 0;
            std::string definition;
            fields >> x >> y >> z >> heading >> definition;
            // A name as long as the buffer is refused too, since the terminating zero needs the
            // last byte; the copy below therefore cannot cut a name short.
            if (!fields || definition.size() >= sizeof(smUNITINFO{}.headModelFile)) return false;
            for (TransUnitInfo& r : area.npcRecords)
                if (!r.head.code) {
                    r.head.size = sizeof r;
                    r.head.code = MSG_UNIT_INFO_FULL;
                    r.smCharInfo.kind = UNIT_KIND_NPC;
                    std::snprintf(r.smCharInfo.headModelFile, sizeof r.smCharInfo.headModelFile, "%s",
                                  definition.c_str());
                    r.id = nextKey++;
                    // Positions are stored in 1/256 steps, so 10 in the text becomes 2560. Spawn
                    // points above keep the plain numbers.
                    r.x = x * 256;
                    r.y = y * 256;
                    r.z = z * 256;
                    // Wraps the heading into 0 to 4095: 4096 becomes 0 and -1 becomes 4095.
                    r.reserved[1] = heading & 4095;
                    return true;
                }
            return false;
        });
    if (status != 0) return status;
    // This overload throws if the folder cannot be entered, so that failure does not come back as
    // a status.
    std::filesystem::current_path(gameFolder);
    for (auto& [stage, area] : areas) {
        char path[AREA_PATH_SIZE];
        // Both files are written for each stage, even one with only spawn or only npc records. The
        // first failure ends the run and leaves the files of earlier stages in place.
        if (!WriteSpawnPointFile(area.get(), FieldFilePath(path, stage.c_str(), "spp")) ||
            !WriteNpcFile(area.get(), FieldFilePath(path, stage.c_str(), "spc"))) {
            std::fprintf(stderr, "make_area_files: cannot write the files of %s\n", stage.c_str());
            return 1;
        }
    }
    return 0;
}
