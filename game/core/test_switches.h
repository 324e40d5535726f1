#pragma once

#include <cstdint>

// The 49 test switches: 16-bit values read from section "main" of an ini file
// ("data/test.ini" at start, a level's own "test.ini" before that level), each
// asked for by its index. Beside them: the game modes, the episode names and
// the captions of levels.

enum eTestSwitch {
    Game_No_Binary_Load = 0,
    Game_Visible_Playback = 1,
    Game_Map_Test_Path_Find = 2,
    Game_Dump_Memory_Statistics = 3,
    Game_Hide_Interface = 4,
    Game_Thunder = 5,
    Game_Dump_Map_Statistics = 6,
    Game_Map_Show_Object_Bound = 7,
    Game_Map_Show_Artefact_Always = 8,
    Game_Map_Ignore_Path_Find = 9,
    Game_Map_Menu = 10,
    Game_Map_Plant_Test = 11,
    Game_Map_Show_Bonus_Place = 12,
    Game_No_Time = 13,
    Game_No_Sound = 14,
    Game_Dump_Animations = 15,
    Game_Playback_Time = 16,
    Game_Map_Show_Path = 17,
    Game_Map_Show_Object_Id = 18,
    Game_Playback = 19,
    Game_Test_Level = 20,
    Game_Map_Show_Artefact_Place = 21,
    Game_Map_Show_Artefact_At_Once = 22,
    Game_Map_Show_Snow_Drifts = 23,
    Game_Write_Statistics = 24,
    Game_Map_Show_Object_Fog_Area = 25,
    Game_Map_Show_Rain_Drop_Area = 26,
    Game_Map_Object_Id = 27,
    Game_Map_Show_Path_Find_Grid = 28,
    Game_Map_Show_Bonus_Score_Place = 29,
    Game_Sledge_Test = 30,
    Game_Edit_Wnd = 31,
    Game_Profile = 32,
    Game_Meteor = 33,
    Game_Many_Resources = 34,
    Game_Save = 35,
    Game_Log_On_Playback = 36,
    Game_Chit = 37,
    Game_Delay_Load_Animations = 38,
    Came_Map_Ignore_Path_Obstacles = 39,
    Game_No_Save = 40,
    Game_Rain = 41,
    Game_Open_All_Levels = 42,
    Game_No_Menu = 43,
    Game_Map_Show_Path_Cache = 44,
    Game_Map_Hide_Fog = 45,
    Game_Map_Show_Object_Support_Point = 46,
    Game_Show_Fps = 47,
    Game_Tips_Always = 48,
};

constexpr int kTestSwitchCount = 49;

// The key of a switch in section "main" (index 39 begins with "Came", as the
// files spell it); null outside 0..48.
const char *GetTestSwitchKey(int index);

// Reads the 49 keys in index order as decimal integers (default 0) from
// section "main" of the file, "data/test.ini" when null; each value is stored
// truncated to 16 bits, so every switch is overwritten. Returns the last value
// read.
int LoadTestSwitches(const char *iniFile = nullptr);

// The switch widened to int; 0 for any index outside 0..48 (negative ones too).
int GetTestSwitch(int index);

// Sets one switch (truncated to 16 bits); nothing outside 0..48. For tests and
// tools that drive the game without a switch file.
void SetTestSwitch(int index, int value);

// All switches 0 (the state before the first read).
void ClearTestSwitches();

// Game modes: 0 "Hard", 1 "Normal", 2 "Easy", 3 "NoTime"; 4 an unknown mode.
constexpr int kGameModeCount = 4;
constexpr int kGameModeUnknown = 4;

// The mode whose name equals the text ignoring ASCII case, else 4.
int GameModeFromName(const char *name);

// The mode's name; an empty name outside 0..3.
const char *GetGameModeName(int mode);

// The translation of "#GAMEMODE_" + the mode's name from "data/translation.ini";
// an empty text outside 0..3. Valid until the next call.
const char16_t *GetGameModeCaption(int mode);

// Episodes: 0 "Africa", 1 "Egypt", 2 "Vikings", 3 "China"; empty outside 0..3.
const char *GetEpisodeName(int episode);

// "#LEVEL" text, a blank and n - n / 11 for an ordinary level; the "#BONUS_LEVEL"
// text alone for a level divisible by 11. Valid until the next call.
const char16_t *GetLevelCaption(int level);

// "data/maps/" + n + "/statistics.ini". Valid until the next call.
const char *GetLevelStatisticsPath(int level);
