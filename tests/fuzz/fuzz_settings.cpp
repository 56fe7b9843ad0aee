// Feeds arbitrary 80-byte settings records to the settings reader: the directories must always
// end inside their buffers and come back unchanged when the record is built again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/settings_load_save.h"
#include "core/settings.h"
#include "platform/equipment.h"
#include "screen/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < SETTINGS_SIZE) return 0;
  SettingsRecord record;
  std::memcpy(record.bytes, data, SETTINGS_SIZE);
  setEquipment((data[0] & 1) != 0, 1 + (data[1] & 1), 1);
  detectMonochrome();
  setDefaultPaths();
  SettingsValues candidate;
  parseSettingsRecord(record, &candidate);
  takeSettingsValues(candidate);
  if (std::strlen(dataDirectory) > 28 || std::strlen(helpDirectory) > 28) std::abort();
  if (comPort > 1 && comPort != record.bytes[11]) std::abort();
  SettingsValues values;
  currentSettingsValues(&values);
  SettingsRecord back;
  buildSettingsRecord(values, &back);
  // The two directories travel through memory byte for byte.
  if (std::memcmp(back.bytes + 12, record.bytes + 12, 56) != 0) std::abort();
  return 0;
}
