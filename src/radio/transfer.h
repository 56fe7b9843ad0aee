// Read from radio and Write to radio: confirmation, progress box, model check, the blocks, and
// Retry or Cancel on failure. A failed read leaves editImage as it was.
#pragma once
#include <cstdint>

struct RadioLink;

constexpr int16_t TRANSFER_READ = 0;   // kind of readWriteCommand: read the radio
constexpr int16_t TRANSFER_WRITE = 1;  // write the radio

// The command on the menu commands' link; returns the last dialog answer (0 when it ended).
int16_t readWriteCommand(RadioLink& link, int16_t kind);
int16_t readImage(RadioLink& link);   // 128 blocks into transferImage, then editImage: 0, or 1 failed
int16_t writeImage(RadioLink& link);  // editImage to the radio, offsets 0x000..0x3D7: 0, or 1 failed
void drawProgressBox(int16_t buffer, int16_t kind);  // the "Now Data Reading."/"Writing." box (open buffer)
void updateProgress(int16_t total, int16_t done,
                    int16_t countUnits);  // figures and bar, straight to the screen
// "Error !!" / "Check connection. Retry or Cancel ?" in the buffer with the reason for the link's
// failure from DIALOG_REASON_ROW down (the device and the host's error, or whether the radio did not answer
// or answered wrongly): 1 Retry, 0 Cancel.
int16_t askConnectionRetry(const RadioLink& link, int16_t buffer, uint8_t attribute);
