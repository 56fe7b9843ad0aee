// The menu commands' side of the model check: the link opened on the COM port chosen in Setup,
// and the message and the question that the check's judgement leads to on the screen ("Model
// type is none.", "Model type is wrong. Overwrite ?"). The verbs judge without them (app/radio_session).
#pragma once
#include <cstdint>

#include "radio/protocol.h"

struct RadioLink;

const char* comPortDevicePath();  // the host device of the COM port chosen in Setup (COM1 or COM2)
// Open the link on that port and run the model check for editImage: MODEL_OK, LINK_FAILED,
// WRONG_RADIO_TYPE, DATA_MISMATCH, or CHECK_ABANDONED once the user saw "Model type is none." or
// declined to overwrite a radio of another model or band. The link stays open whatever the result.
ModelCheckResult checkRadioModel(RadioLink& link, int16_t kind);
