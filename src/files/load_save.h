// Loading, saving and deleting a data file as the File commands run them: the file named in the
// data directory, the data set and the shown file name updated, the refusals and disk errors
// reported in their boxes, lastKey left at Esc after a load or a save.
#pragma once
#include <cstdint>

int16_t loadDataFile(const char* name);    // 0 loaded; 1 disk error reported; 2 cannot open or refused
int16_t saveDataFile(const char* name);    // 0 saved; 1 write failure reported; 2 cannot be created
int16_t deleteDataFile(const char* name);  // 0 deleted; 1 not deleted
