// The drive-and-path box: a directory typed on one line of a framed box and checked before it is
// taken (the data directory of the File commands, the help path of the Setup menu), and the path
// check itself, which reports what it refuses.
#pragma once
#include <cstdint>

constexpr int16_t PATH_TEXT_SIZE = 30;  // bytes of a typed drive and path with its NUL

// Where a drive-and-path box stands. Its entry line is row top + 2; the label "Drive & Path :"
// and the field sit at the same columns in every such box.
struct PathBox {
  int16_t left;        // left column of the frame
  int16_t top;         // top row of the frame (the box is five rows high)
  int16_t width;       // columns of the frame
  int16_t backBuffer;  // the screen behind the box, saved by the command that shows it
  int16_t drawBuffer;  // the box being drawn over a copy of that screen
};

// Results of enterPath.
constexpr int16_t PATH_TAKEN = 0;      // a path was accepted
constexpr int16_t PATH_LEFT_ESC = -1;  // left with Esc
constexpr int16_t PATH_LEFT_ALT = -2;  // left with Alt

// The box over the screen behind it, showing directory, with its key hints.
void drawPathBox(const PathBox& box, const char* directory);
// The box's loop: a copy of directory is edited in the box; Esc or Alt end it (the caller then
// drops or restores the screen behind); any other key but Enter edits again. Enter checks the text
// with checkPath (and fileName, when not empty): a refused path (already reported) or a missing
// file ("File not found.") edits again from directory; PATH_TAKEN leaves the text as checkPath
// left it in path (PATH_TEXT_SIZE bytes).
int16_t enterPath(const PathBox& box, const char* directory, const char* fileName, char* path);
// Check a typed drive and path (cut at a space, made a root or stripped of its last backslash in
// place) and, unless fileName is empty, the file in it: 0 valid (file there); 1 file missing;
// -1 .. -4 refused and reported.
int16_t checkPath(char* path, const char* fileName);
