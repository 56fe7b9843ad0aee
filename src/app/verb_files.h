// The files of the verbs, by host path: a data file read whole and judged (missing, unreadable,
// not a data file, cut short, a model this program must not load), or the data file that a
// configuration text makes in its place, a text file read whole ("-" is standard input), either
// written through the replacing write ("-" is standard output, and so is a text file ""), and a new
// data file under an 8.3 name of its own in a directory (a backup, a read of a fleet) that never
// replaces another. A write never replaces what is not a regular file: a device node, a FIFO, a
// socket or a directory there is refused and left as it is. A failure gives EXIT_FILE and its
// reason in words, "PATH: why", which the verb says on stderr (verbFileFailure) or keeps in a
// radio's outcome.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/radio_image.h"
#include "files/config_fields.h"
#include "files/data_file.h"
#include "platform/pc_clock.h"

constexpr int DATA_FILE_NAME_SIZE = 13;  // an 8.3 name and its terminator
// How "-" is named in a message: standard input as a file read, standard output as one written.
constexpr char VERB_STANDARD_INPUT[] = "(standard input)";
constexpr char VERB_STANDARD_OUTPUT[] = "(standard output)";

// The image of the data file at path, or of a whole configuration text there (verbReadConfiguration,
// its notes said as "zep71r: ..."): EXIT_DONE, or EXIT_FILE with *reason. Only a whole data file is
// taken: one shorter than 1,074 bytes is refused (File -> Open reads the missing bytes as erased).
int verbReadDataFile(const std::string& path, RadioImage* image, std::string* reason);
// The data file at path, or the one that the configuration text there makes (known by its format
// line; "-" is standard input): its header and image. A text is applied to *base when given, else
// it must be whole. EXIT_DONE, or EXIT_FILE with *reason (verbTakeConfigText; verb may be nullptr).
int verbReadConfiguration(const char* verb, const std::string& path, const DataFileContent* base,
                          DataFileContent* out, std::string* reason);
// The data file a configuration text (read from `name`) makes, over *base when given: EXIT_DONE, or
// EXIT_FILE with *reason. Each value refused and each stored otherwise than written (a warning) is
// said on stderr as "zep71r VERB: NAME:LINE:COLUMN: what".
int verbTakeConfigText(const char* verb, const std::string& name, std::string_view text,
                       const DataFileContent* base, DataFileContent* out, std::string* reason);
// path is "-", nothing there yet, or a regular file (a link to one): EXIT_DONE; else EXIT_FILE.
int verbCheckReplaceable(const std::string& path, std::string* reason);
// The data file of image at path, replacing an older one only once complete ("-" standard output):
// EXIT_DONE or EXIT_FILE. Its header is the one this program writes, or *header when given.
int verbWriteDataFile(const std::string& path, const RadioImage& image, std::string* reason,
                      const DataFileHeader* header = nullptr);
// The text at path, at most maxSize bytes: EXIT_DONE, or EXIT_FILE with *reason.
int verbReadTextFile(const std::string& path, size_t maxSize, std::string* text, std::string* reason);
// text at path, replacing an older file only once complete: EXIT_DONE or EXIT_FILE.
int verbWriteTextFile(const std::string& path, const std::string& text, std::string* reason);
// The data file of image in directory under the first free name newDataFileName gives for the
// time `when`; *path is the file written. EXIT_DONE or EXIT_FILE; an existing file is never touched.
int verbKeepNewDataFile(const std::string& directory, const RadioImage& image, const DosDateTime& when,
                        std::string* path, std::string* reason);
// The name of attempt 0, 1, ... for a new data file made at `when`: MMDDhhmm.DAT, then a letter in
// place of the last character (MMDDhhmA.DAT ... MMDDhhmZ.DAT), then two letters in place of the last
// two. False when the attempts are used up.
bool newDataFileName(const DosDateTime& when, int attempt, char out[DATA_FILE_NAME_SIZE]);
// A directory that a new file can be written into: EXIT_DONE, or EXIT_FILE with *reason.
int verbCheckDirectory(const std::string& directory, std::string* reason);
bool isHostDirectoryPath(const std::string& path);  // path names an existing directory
// "zep71r VERB: reason" on stderr; returns EXIT_FILE.
int verbFileFailure(const char* verb, const std::string& reason);
// Text on standard output, written out at once: EXIT_DONE, or EXIT_FILE when the write failed (a
// full disk, a closed pipe), whose reason verbFinishStandardOutput then says.
int verbPrint(const std::string& text);
// After a verb whose text went through verbPrint: standard output closed as far as this process
// holds it. When a write or the close failed, "zep71r VERB: (standard output): why" and `lost` on
// stderr, and EXIT_FILE; else `code`.
int verbFinishStandardOutput(const char* verb, int code, const char* lost);
