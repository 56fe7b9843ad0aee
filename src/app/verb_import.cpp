#include "app/verb_import.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/verb_exit_codes.h"
#include "app/verb_files.h"
#include "app/verb_options.h"
#include "core/model_table.h"
#include "core/new_data.h"
#include "files/channel_csv.h"

const char* const importVerbUsage =
    "Usage: zep71r import FILE.csv -o OUT.DAT (--base BASE.DAT | --model NAME)\n"
    "Makes the data file OUT.DAT from a channel list in CSV (\"-\" reads standard input): the model,\n"
    "band, options and test frequencies of BASE.DAT, or of a new data set of the model NAME\n"
    "(RV-4410, RV-4470, RV-4410(A), RV-4460Z, RV-8810, RV-8870, RV-8810(A), RV-8860Z; the \"RV-\"\n"
    "and the parentheses may be left out), and the channels of the list. A row the radio cannot\n"
    "hold is named with its line number, and then nothing is written.\n";

int importVerb(int argc, char** argv) {
  std::string input, output, base, model;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(importVerbUsage, stdout);
      return VERB_EXIT_DONE;
    }
    struct Option {
      const char* name;
      std::string* value;
    };
    const Option options[] = {{"-o", &output}, {"--output", &output}, {"--base", &base}, {"--model", &model}};
    bool matched = false;
    for (const Option& option : options) {
      const int taken = verbOptionValue(argc, argv, &i, option.name, &value);
      if (taken == VERB_OPTION_MISSING)
        return verbUsageError("import", std::string(option.name) + " needs a value", importVerbUsage);
      if (taken == VERB_OPTION_TAKEN) {
        *option.value = value;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (arg[0] == '-' && arg[1] != '\0')
      return verbUsageError("import", std::string("unknown option ") + arg, importVerbUsage);
    if (!input.empty()) return verbUsageError("import", "one channel list only", importVerbUsage);
    input = arg;
  }
  if (input.empty()) return verbUsageError("import", "which channel list?", importVerbUsage);
  if (output.empty())
    return verbUsageError("import", "-o OUT.DAT names the data file to write", importVerbUsage);
  if (base.empty() == model.empty())
    return verbUsageError("import", "give either --base BASE.DAT or --model NAME", importVerbUsage);

  RadioImage image;
  if (!model.empty()) {
    const int16_t index = modelIndexByName(model.c_str());
    if (index < 0) return verbUsageError("import", "no model is called " + model, importVerbUsage);
    initNewDataForModel(image, index);
  } else if (int status = verbReadDataFile("import", base, &image); status != VERB_EXIT_DONE) {
    return status;
  }
  std::string csv;
  if (int status = verbReadTextFile("import", input, CHANNEL_CSV_MAX_SIZE, &csv); status != VERB_EXIT_DONE)
    return status;
  std::vector<ChannelCsvNote> refusals;
  if (importChannelCsv(csv, &image, &refusals) != CHANNEL_CSV_TAKEN) {
    const std::string name = input == "-" ? "(standard input)" : input;
    for (const ChannelCsvNote& refusal : refusals)
      std::fprintf(stderr, "zep71r import: %s:%d: %s\n", name.c_str(), static_cast<int>(refusal.line),
                   refusal.text.c_str());
    std::fprintf(stderr, "zep71r import: nothing written (%zu %s refused)\n", refusals.size(),
                 refusals.size() == 1 ? "line" : "lines");
    return VERB_EXIT_FILE;
  }
  return verbWriteDataFile("import", output, image);
}
