// The Setup menu's screens: communication port, display colours and help path.
#pragma once

bool hasSecondSerialPort();  // the equipment word reports at least two serial ports
