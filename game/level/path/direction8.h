#pragma once

// The eight walking directions, clockwise from up (screen y grows downward):
// 0 up, 1 up-right, 2 right, 3 down-right, 4 down, 5 down-left, 6 left,
// 7 up-left; each covers the 45-degree sector about its axis or diagonal.
// The zero vector gives 2.
int GetDirection8(float dx, float dy);
