// Input events written compactly for the key decoder tests: "+A" Alt pressed, "-A" released, "*A"
// marked as used ("*CA" Ctrl and Alt together) (S left Shift, R right Shift, C Ctrl), "6E00" a key with scan
// code 6Eh and character 00h.
#pragma once
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"

std::string describeInputEvents(const std::vector<InputEvent>& events);  // space-separated
