// The model check's judgement: what a radio's identification reply says about the data set it is
// to be read, written or tested with. Pure functions of the bytes, free of the link and of the
// screen, so the menu commands (through checkRadioModel) and the command-line verbs judge a radio
// by the same rules; what happens next (a question, a refusal) is the caller's.
#pragma once
#include <cstdint>

#include "core/radio_image.h"
#include "radio/protocol.h"

// The reply the radio of an image gives: its model block read backwards (bytes 0x3D7 down to 0x3D0).
void expectedIdentification(const RadioImage& image, uint8_t out[IDENTIFICATION_LENGTH]);
// Judge a reply for a check kind against the expected reply: MODEL_OK, WRONG_RADIO_TYPE (read),
// DATA_MISMATCH (test), MODEL_WRITE_WARNING (write to another model or band) or
// MODEL_STORED_DECIDES (read of a radio with the generic identification).
ModelCheckResult judgeIdentification(int16_t kind, const uint8_t* reply, const uint8_t* expected);
// The stored model block (8 bytes as read from 0x3D0) of a radio with the generic identification:
// 0 it may be read, 1 not ("Model type is none.").
int16_t judgeStoredModel(const uint8_t* block);
