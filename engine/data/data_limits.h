// The bounds of every count, size and index that the engine and the game read
// from a data or settings file. A reader checks its value against these
// (iniGetIntInRange), logs one that lies outside and clamps or refuses it;
// the content linter checks a built game folder against the same numbers.
#pragma once

// ---- window: "game.ini" / "profgame.ini" [main] ----
// Client width and height "xs", "ys" in 0..kWindowSizeMax; position "x", "y"
// in -kWindowPositionMax..kWindowPositionMax (negative means centred).
constexpr int kWindowSizeMax = 16384;
constexpr int kWindowPositionMax = 16384;

// ---- level balance: "data/maps/<n>/balance.ini" ----
// [Resources] "Worker": workers made in the barn when the level starts.
constexpr int kBalanceWorkersMax = 50;
// [Resources] amounts of the other kinds and [Main] "iRogueCost".
constexpr int kBalanceAmountMax = 1000000;
// [Main] times and periods in milliseconds ("t..." keys): up to one day, so
// that the mode factors (up to 5) stay within an int.
constexpr int kBalanceTimeMax = 86400000;
// [Main] "iBuildingBrokenOnThunder1".."5": weights out of 100.
constexpr int kBalanceWeightMax = 100;
// [Main] "iBuildingBrokenOnThunderMax", "iSnowDriftsMax".
constexpr int kBalanceEventsMax = 100;
// [Buildings]: how many of a building the building places may build.
constexpr int kBalanceBuildingsMax = 100;
// [Main] "iWorkersSkin" (the skin drawn is this + 1).
constexpr int kBalanceSkinMax = 99;
// [Main] "iEpisode".
constexpr int kBalanceEpisodeMax = 4;

// ---- score points: "data/scores.ini" [Main] ----
constexpr int kScorePointMax = 100000;

// ---- effects: "data/fx/effects.ini" ----
// "fxCount" of a cascade, "effectsCount" and "rocketsCount" of fireworks.
constexpr int kEffectPartsMax = 64;
// "multiplier": copies of the fireworks' bursts.
constexpr int kEffectMultiplierMax = 16;
// "iterationsCount": passes of the fireworks over their bursts.
constexpr int kEffectIterationsMax = 100;
// "pointsCount": waypoints of the walking totem fire.
constexpr int kEffectPointsMax = 256;

// ---- medal pads: "data/interface/achievementsInterface.ini" "padsCount" ----
// One pad for each of the 29 medals at the most.
constexpr int kMedalPadsMax = 29;

// ---- map records: obstacle box ----
// "obstacleX", "obstacleY" (offset from the position) within
// -kObstacleExtentMax..kObstacleExtentMax; "obstacleXS", "obstacleYS" (half
// sizes) within 0..kObstacleExtentMax. The box is cut to the field.
constexpr int kObstacleExtentMax = 4096;
constexpr int kFieldWidth = 1024;
constexpr int kFieldHeight = 768;

// ---- level numbers: "data/test.ini" [main] "Game_Test_Level" ----
// Campaign levels, and test levels (read from "dataTest/maps/<n>/"), whose
// numbers go as far as the 16-bit switch holds.
constexpr int kCampaignLevelFirst = 1;
constexpr int kCampaignLevelLast = 44;
constexpr int kTestLevelFirst = 100;
constexpr int kTestLevelLast = 32767;

// True for the number of a campaign level or of a test level.
constexpr bool IsPlayableLevelNumber(long long n) {
    return (n >= kCampaignLevelFirst && n <= kCampaignLevelLast) ||
           (n >= kTestLevelFirst && n <= kTestLevelLast);
}
