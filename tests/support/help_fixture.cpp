#include "help_fixture.h"

#include "files_fixture.h"
#include "platform/drive_map.h"

const std::vector<std::string> HELP_PAGE_TITLES = {
    "General Help",
    "Keyboard Help",
    "About ZEP-71R Help",
    "New",
    "Load",
    "Save",
    "Save As",
    "Delete",
    "Print",
    "Go to DOS",
    "Exit",
    "Model Type",
    "Radio Band",
    "Moni Key",
    "Time Out Timer",
    "Squelch Level",
    "Beep Tone",
    "Battery Save",
    "Wide/Narrow",
    "Test Frequency",
    "Frequency Receive/Transmit",
    "SG/DSG",
    "Busy Channel Lockout",
    "Beat Shift",
    "Data Copy",
    "Data Delete",
    "Inserting Blank Row",
    "Read From Radio",
    "Write To Radio",
    "Frequency Channel",
    "Signalling Tone",
    "Frequency Tune",
    "RF Power",
    "Battery",
    "Squelch (Tight)",
    "Squelch (Open)",
    "SG Deviation (Wide)",
    "DSG Deviation (Wide)",
    "SG Deviation (Narrow)",
    "DSG Deviation (Narrow)",
    "Print Tuning Data",
    "Communication Port",
    "Black Color",
    "Display Back Color",
    "Input Data Color",
    "Feature Highlight Color",
    "Screen Bordor Inf. Color",
    "Windows Menu Color",
    "General Messege Color",
    "Windows Color",
    "Help Window Color",
    "Help Path",
};

std::string sampleHelpFile(const std::vector<int>& lines) {
  std::string file = "ZEP71R.HLP revision 1\n";
  for (size_t p = 0; p < HELP_PAGE_TITLES.size(); ++p) {
    file += std::string(1, '\0') + HELP_PAGE_TITLES[p] + "\n\n";
    const int count = p < lines.size() ? lines[p] : 5;
    for (int k = 1; k <= count; ++k)
      file += "Page " + std::to_string(p) + " line " + std::to_string(k) + "\n";
  }
  return file;
}

void installSampleHelpFile(const std::vector<int>& lines) {
  writeBytes(driveHostDirectory('A') + "/ZEP71R/ZEP71R.HLP", sampleHelpFile(lines));
}
